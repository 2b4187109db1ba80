#pragma once
// The way back: the places the reader visited in this run, as a browser
// keeps them. Every move that takes the reader elsewhere (a contents entry,
// a note and its return, a search hit, continue, a bookmark, the fal) adds
// the place it leads to; back and forward walk the list. A move from the
// middle of the list drops the places ahead, as a browser does.

#include <optional>
#include <vector>

namespace content {

struct Place {
    int chapter = 0;  // 1-based; 0: nothing shown
    int position = 0; // character position at the top of the view
    bool operator==(const Place &) const = default;
};

class History {
public:
    // The list keeps this many places; the oldest go first.
    static constexpr int kLength = 100;

    // The reader goes from `here` (where it is now, which may have scrolled
    // since it arrived) to `to`. A place of chapter 0 is no place: nothing
    // was shown.
    void go(const Place &here, const Place &to);
    // The place to show for back or forward, remembering `here` for the
    // return; nothing at either end.
    std::optional<Place> back(const Place &here);
    std::optional<Place> forward(const Place &here);

    bool canGoBack() const { return m_current > 0; }
    bool canGoForward() const { return m_current + 1 < int(m_places.size()); }
    const std::vector<Place> &places() const { return m_places; }
    int current() const { return m_current; } // -1 while empty

private:
    void remember(const Place &here);

    std::vector<Place> m_places;
    int m_current = -1;
};

} // namespace content
