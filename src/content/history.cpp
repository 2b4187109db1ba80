/*
 * Keeps visited places in one list with an index at the current one; a move first saves the
 * reader's latest position there, then shifts the index or appends.
 */
#include "content/history.h"

namespace content {

void History::remember(const Place &here)
{
    if (m_current < 0 || here.chapter == 0)
        return;
    m_places[std::size_t(m_current)] = here;
}

void History::go(const Place &here, const Place &to)
{
    if (m_current < 0 && here.chapter != 0) {
        // The first move of the run starts from where the reader was.
        m_places.push_back(here);
        m_current = 0;
    }
    remember(here);
    m_places.resize(std::size_t(m_current + 1));
    // The places ahead are already dropped here, even when `to` equals the current place and
    // nothing is added.
    if (to.chapter == 0 || (m_current >= 0 && m_places.back() == to))
        return;
    m_places.push_back(to);
    // At 101 places the oldest goes, and the index becomes 99.
    if (int(m_places.size()) > kLength)
        m_places.erase(m_places.begin());
    m_current = int(m_places.size()) - 1;
}

std::optional<Place> History::back(const Place &here)
{
    if (!canGoBack())
        return std::nullopt;
    remember(here);
    return m_places[std::size_t(--m_current)];
}

std::optional<Place> History::forward(const Place &here)
{
    if (!canGoForward())
        return std::nullopt;
    remember(here);
    return m_places[std::size_t(++m_current)];
}

} // namespace content
