#pragma once
// Word-style lists: the list table (\listtable), its overrides
// (\listoverridetable) and the numbering of the paragraphs that name one
// (\lsN with \ilvlN). A word processor makes each label from the level's
// \leveltext, putting in the current number of this level and of the outer
// ones, each in its own level's style; the \listtext a writer stores beside
// it is only its rendering for readers without list support.

#include "rtfkeywords.h"
#include "rtfmarks.h"
#include "rtfstate.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace richtext::rtf {

class ListTable {
public:
    static constexpr int Levels = 9; // \ilvl0 to \ilvl8, as RTF defines them

    // Limits with reasons (the input is untrusted): documents hold a few
    // dozen lists; past these, later lists and overrides are not read and
    // their paragraphs keep the writer's \listtext. A \leveltext states its
    // length in one byte; real ones are short (nine numbers with their
    // separators need 18), so longer ones are cut.
    static constexpr size_t MaxLists = 1024;
    static constexpr size_t MaxOverrides = 1024;
    static constexpr qsizetype MaxLevelText = 64;
    static constexpr qsizetype MaxLevelMarker = 64; // the same for \levelmarker

    // ---- the reader's hand-off ----
    // A control word in the list tables (\listtable's group and the groups
    // in it), which may begin a \leveltext, \levelnumbers or \levelmarker
    // destination; false for those that mean there what they mean elsewhere
    // (\uN, \bin...).
    bool keyword(Kw kw, bool has, int32_t param, State &st);
    // The bytes of a \leveltext, \levelnumbers or \levelmarker group
    // (`dest`), plain or from \'hh escapes.
    void text(Dest dest, const unsigned char *s, size_t n);

    // ---- reading the tables, in document order ----
    void beginList();           // \list
    void beginOverride();       // \listoverride
    void beginOverrideLevel();  // \lfolevel
    void beginLevel();          // \listlevel (of the list, or of the override level)
    void setListId(int32_t id); // \listid
    void setOverrideLs(int32_t ls);
    void setOverrideStart()
    {
        if (LevelDef *l = overrideLevel())
            l->startOverride = true;
    }
    void setOverrideFormat()
    {
        if (LevelDef *l = overrideLevel())
            l->formatOverride = true;
    }
    void setNumberFormat(int32_t nfc);
    void setStartAt(int32_t n);
    void setFollow(int32_t follow);
    void setNoRestart(bool on);
    void setLanguage(int32_t lang); // \lang, \alang: Farsi shows Persian digits
    // \leveltext and \levelnumbers, a character at a time. A text byte b
    // (\'hh or plain) comes as U+F000 + b, the way a symbol font's
    // characters are written with \uN, and is decoded in the level's font
    // once the tables are complete (its \f may follow its text); the length
    // and the placeholders (\'00 to \'08) come as their values.
    void levelText(char16_t c);
    void beginLevelNumbers();
    void levelNumber(unsigned char offset);
    void setLevelFont(int32_t font); // the level's \f
    // \levelmarker, a character at a time: the label as macOS TextEdit
    // writes it, a marker name in braces with the text around it
    // ("{disc}", "{decimal}."). TextEdit shows the marker and writes a
    // placeholder \leveltext beside it, so where the marker names a style it
    // knows it wins.
    void levelMarker(char16_t c);

    // ---- numbering ----
    // `decode` gives the character of a level text byte in a font.
    using Decode = std::function<char16_t(unsigned char byte, int32_t font)>;
    // Counts the next item of override `ls` at `level` and gives its label
    // with the character that follows it (tab, space or nothing). False when
    // the document defines no such list.
    bool nextLabel(int32_t ls, int level, QString &label, const Decode &decode);

private:
    struct LevelDef {
        NumberStyle style = NumberStyle::Arabic;
        bool bullet = false;
        uint8_t follow = 0; // 0 tab, 1 space, 2 nothing
        bool noRestart = false;
        bool persian = false;
        bool startOverride = false;  // an override level: \listoverridestartat
        bool formatOverride = false; // an override level: \listoverrideformat
        bool hasLevel = false;       // an override level: a \listlevel was read
        int32_t startAt = 1;
        int32_t font = -1;
        // \leveltext as read, then (finish) the label's pattern: the
        // level numbers as the characters 0 to 8, the rest decoded.
        QString text;
        std::vector<uint8_t> numbers; // \levelnumbers offsets
        QString marker;               // \levelmarker as read
        bool hasNumbers = false;
        bool finished = false;
    };
    struct List {
        std::array<LevelDef, Levels> levels;
        int defined = 0;
    };
    struct Override {
        int32_t listId = 0;
        std::array<LevelDef, Levels> levels; // from \lfolevel groups, in order
        int defined = 0;
        std::array<int32_t, Levels> counter{};
        std::array<bool, Levels> started{};
        int listIndex = -2; // -2: not looked up yet; -1: no such list
    };

    LevelDef *level();         // the level being read
    LevelDef *overrideLevel(); // the override level being read
    // The definition in force: the override's own where it gives one.
    const LevelDef &effective(Override &o, int level) const;
    static void finish(LevelDef &l, int index, const Decode &decode);
    // The level's label from its \levelmarker; false when it has none that
    // names a known style.
    static bool applyMarker(LevelDef &l, int level);
    QString render(Override &o, int level);

    enum class Reading : uint8_t { Nothing, List, Override };
    Reading m_reading = Reading::Nothing;
    bool m_inOverrideLevel = false;
    bool m_levelOpen = false;
    std::vector<List> m_lists;
    QHash<int32_t, int> m_listIds;
    std::vector<Override> m_overrides;
    QHash<int32_t, int> m_byLs;
};

} // namespace richtext::rtf
