/*
 * Builds list definitions from the control words of the list tables, then counts paragraphs
 * against them to make their labels. keyword() passes each word to a begin or set method, and
 * text() stores label bytes undecoded; both write to the level begun last, which m_reading,
 * m_levelOpen and m_inOverrideLevel select. nextLabel() links an override to its list, has
 * finish() turn the stored text into a pattern, advances the counter and calls render(). The
 * tables must be read in full before the first label is asked for, because both the link and the
 * finished pattern are kept from then on.
 */
#include "rtflists.h"

#include <algorithm>

namespace richtext::rtf {

namespace {

constexpr int32_t MaxStart = 32767; // the largest start word processors allow

// \levelnfc: the numbering styles RTF defines that a reader can show. The
// rest (the East Asian counting systems, words) count in Western digits.
NumberStyle styleOf(int32_t nfc, bool &bullet)
{
    // Written on every call, so a later \levelnfc also clears the flag. 255 shares the None style
    // but leaves it false, so render() still passes that level's placeholders to numberText().
    bullet = nfc == 23;
    switch (nfc) {
    case 1:
        return NumberStyle::RomanUpper;
    case 2:
        return NumberStyle::RomanLower;
    case 3:
        return NumberStyle::AlphaUpper;
    case 4:
        return NumberStyle::AlphaLower;
    case 22:
        return NumberStyle::ArabicZero;
    case 23: // a bullet: its text alone
    case 255:
        return NumberStyle::None;
    case 46:
        return NumberStyle::Alefba;
    case 48:
        return NumberStyle::Abjad;
    // "Hindi numbers", as Arabic-script word processors name the Eastern
    // Arabic digits; in the Persian forms where the level's language is Farsi.
    case 51:
        return NumberStyle::ArabicIndic;
    default:
        return NumberStyle::Arabic;
    }
}

// A marker name of TextEdit's (the names of CSS list styles): the bullet
// it shows, or the numbering style.
struct Marker {
    QLatin1StringView name;
    char16_t bullet; // 0: a number
    NumberStyle style;
};
// Names must be lower case here, since applyMarker() lowers what it read before comparing.
constexpr Marker Markers[] = {
    {QLatin1StringView("disc"), 0x2022, NumberStyle::None},
    {QLatin1StringView("circle"), 0x25E6, NumberStyle::None},
    {QLatin1StringView("square"), 0x25AA, NumberStyle::None},
    {QLatin1StringView("hyphen"), 0x2043, NumberStyle::None},
    {QLatin1StringView("check"), 0x2713, NumberStyle::None},
    {QLatin1StringView("diamond"), 0x25C6, NumberStyle::None},
    {QLatin1StringView("box"), 0x25A1, NumberStyle::None},
    {QLatin1StringView("decimal"), 0, NumberStyle::Arabic},
    {QLatin1StringView("lower-alpha"), 0, NumberStyle::AlphaLower},
    {QLatin1StringView("lower-latin"), 0, NumberStyle::AlphaLower},
    {QLatin1StringView("upper-alpha"), 0, NumberStyle::AlphaUpper},
    {QLatin1StringView("upper-latin"), 0, NumberStyle::AlphaUpper},
    {QLatin1StringView("lower-roman"), 0, NumberStyle::RomanLower},
    {QLatin1StringView("upper-roman"), 0, NumberStyle::RomanUpper},
};

} // namespace

// True means the word was recognised, even if no level is open and the setter dropped its value.
bool ListTable::keyword(Kw kw, bool has, int32_t param, State &st)
{
    // A switch word is on when bare or with a non-zero parameter: \levelnorestart and
    // \levelnorestart1 set it, \levelnorestart0 clears it.
    const bool on = !has || param != 0;
    switch (kw) {
    case Kw::List:
        beginList();
        break;
    case Kw::ListOverride:
        beginOverride();
        break;
    case Kw::LfoLevel:
        beginOverrideLevel();
        break;
    case Kw::ListLevel:
        beginLevel();
        break;
    case Kw::LevelText:
        st.dest = Dest::LevelText;
        break;
    case Kw::LevelNumbers:
        st.dest = Dest::LevelNumbers;
        beginLevelNumbers();
        break;
    case Kw::LevelMarker:
        st.dest = Dest::LevelMarker;
        break;
    case Kw::ListId:
        setListId(param);
        break;
    case Kw::Ls:
        setOverrideLs(param);
        break;
    case Kw::LevelNfc:
        setNumberFormat(param);
        break;
    case Kw::LevelStartAt:
        setStartAt(param);
        break;
    case Kw::LevelFollow:
        setFollow(param);
        break;
    case Kw::LevelNoRestart:
        setNoRestart(on);
        break;
    case Kw::ListOverrideStartAt:
        // A zero parameter leaves the flag as it was; it does not clear one set earlier.
        if (on)
            setOverrideStart();
        break;
    case Kw::ListOverrideFormat:
        if (on)
            setOverrideFormat();
        break;
    case Kw::Lang:
        setLanguage(param);
        break;
    case Kw::F:
        setLevelFont(param);
        break;
    default:
        return false;
    }
    return true;
}

void ListTable::text(Dest dest, const unsigned char *s, size_t n)
{
    if (dest == Dest::LevelText) {
        // Values below 0x20 stay as they are and the rest move up, so the letter A (0x41) becomes
        // U+F041 and cannot be taken for a placeholder.
        for (size_t i = 0; i < n; ++i)
            levelText(s[i] < 0x20 ? char16_t(s[i]) : char16_t(0xF000 + s[i]));
    } else if (dest == Dest::LevelMarker) {
        // Marker names and the text around them are ASCII.
        for (size_t i = 0; i < n; ++i) {
            if (s[i] >= 0x20 && s[i] < 0x80)
                levelMarker(s[i]);
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            // Offsets are small values; this test also drops the closing ';' (0x3B) of the group.
            if (s[i] < 0x20)
                levelNumber(s[i]);
        }
    }
}

// Null when no level is open, which makes each setter a no-op. The pointer leads into a vector
// element, so don't keep it past the next beginList() or beginOverride().
ListTable::LevelDef *ListTable::level()
{
    if (!m_levelOpen)
        return nullptr;
    if (m_reading == Reading::List && !m_lists.empty()) {
        List &l = m_lists.back();
        return l.defined > 0 ? &l.levels[size_t(l.defined - 1)] : nullptr;
    }
    if (m_reading == Reading::Override && m_inOverrideLevel)
        return overrideLevel();
    return nullptr;
}

// Does not look at m_levelOpen, so beginLevel() can use it to find the \lfolevel group that a
// \listlevel belongs to.
ListTable::LevelDef *ListTable::overrideLevel()
{
    if (m_reading != Reading::Override || !m_inOverrideLevel || m_overrides.empty())
        return nullptr;
    Override &o = m_overrides.back();
    return o.defined > 0 ? &o.levels[size_t(o.defined - 1)] : nullptr;
}

void ListTable::beginList()
{
    m_levelOpen = false;
    m_inOverrideLevel = false;
    if (m_lists.size() >= MaxLists) {
        // With nothing being read, the words of the list left out are dropped instead of changing
        // the last list kept.
        m_reading = Reading::Nothing;
        return;
    }
    m_reading = Reading::List;
    m_lists.emplace_back();
}

void ListTable::beginOverride()
{
    m_levelOpen = false;
    m_inOverrideLevel = false;
    if (m_overrides.size() >= MaxOverrides) {
        m_reading = Reading::Nothing;
        return;
    }
    m_reading = Reading::Override;
    m_overrides.emplace_back();
}

void ListTable::beginOverrideLevel()
{
    m_levelOpen = false;
    m_inOverrideLevel = false;
    if (m_reading != Reading::Override || m_overrides.empty())
        return;
    Override &o = m_overrides.back();
    // A tenth \lfolevel returns with both flags false, so its contents cannot overwrite the ninth.
    if (o.defined >= Levels)
        return;
    ++o.defined;
    m_inOverrideLevel = true;
    // An override level stands for its level whether or not it gives one.
    m_levelOpen = true;
}

void ListTable::beginLevel()
{
    if (m_reading == Reading::List && !m_lists.empty()) {
        List &l = m_lists.back();
        // The nth \listlevel defines level n - 1. One past the ninth closes the level, and its
        // words are ignored.
        m_levelOpen = l.defined < Levels;
        if (m_levelOpen)
            ++l.defined;
    } else if (LevelDef *l = overrideLevel()) {
        // The override level's own definition; its start may come before it.
        const bool start = l->startOverride, format = l->formatOverride;
        // Saved across the reset below: a start of 5 given before the \listlevel survives, unless
        // a \levelstartat inside it replaces it.
        const int32_t startAt = l->startAt;
        *l = LevelDef{};
        l->startOverride = start;
        l->formatOverride = format;
        l->startAt = startAt;
        l->hasLevel = true;
        m_levelOpen = true;
    }
}

void ListTable::setListId(int32_t id)
{
    if (m_reading == Reading::List && !m_lists.empty()) {
        // The first list with an id keeps it. The map holds an index because the vector may move
        // its elements as it grows.
        if (!m_listIds.contains(id))
            m_listIds.insert(id, int(m_lists.size() - 1));
    } else if (m_reading == Reading::Override && !m_overrides.empty()) {
        m_overrides.back().listId = id;
    }
}

void ListTable::setOverrideLs(int32_t ls)
{
    // As with list ids, the first override to claim an \ls number keeps it.
    if (m_reading == Reading::Override && !m_overrides.empty() && !m_byLs.contains(ls))
        m_byLs.insert(ls, int(m_overrides.size() - 1));
}

void ListTable::setNumberFormat(int32_t nfc)
{
    if (LevelDef *l = level())
        l->style = styleOf(nfc, l->bullet);
}

void ListTable::setStartAt(int32_t n)
{
    if (LevelDef *l = level())
        l->startAt = std::clamp(n, 0, MaxStart);
}

void ListTable::setLanguage(int32_t lang)
{
    if (LevelDef *l = level())
        l->persian = lang == 1065; // Farsi
}

void ListTable::setFollow(int32_t follow)
{
    if (LevelDef *l = level())
        l->follow = uint8_t(std::clamp(follow, 0, 2));
}

void ListTable::setNoRestart(bool on)
{
    if (LevelDef *l = level())
        l->noRestart = on;
}

void ListTable::setLevelFont(int32_t font)
{
    if (LevelDef *l = level())
        l->font = font;
}

void ListTable::levelText(char16_t c)
{
    LevelDef *l = level();
    // The test is <= because the first character stored is the length, leaving room for
    // MaxLevelText characters after it.
    if (l && l->text.size() <= MaxLevelText)
        l->text += QChar(c);
}

void ListTable::levelMarker(char16_t c)
{
    LevelDef *l = level();
    if (l && l->marker.size() < MaxLevelMarker)
        l->marker += QChar(c);
}

bool ListTable::applyMarker(LevelDef &l, int level)
{
    const qsizetype open = l.marker.indexOf(u'{'), close = l.marker.indexOf(u'}', open + 1);
    if (open < 0 || close < 0)
        return false;
    const QString name = l.marker.sliced(open + 1, close - open - 1).trimmed().toLower();
    for (const Marker &m : Markers) {
        if (name != m.name)
            continue;
        const QString before = l.marker.left(open), after = l.marker.sliced(close + 1);
        l.bullet = m.bullet != 0;
        l.style = m.style;
        // A numbering marker gets its own level as the placeholder: "{decimal}." at level 2
        // becomes the character 2 and a full stop, the same form finish() builds from \leveltext.
        l.text = before + QChar(m.bullet ? m.bullet : char16_t(level)) + after;
        return true;
    }
    return false;
}

// Tells an empty \levelnumbers group, where no placeholder counts, from a missing one, where
// finish() accepts them all.
void ListTable::beginLevelNumbers()
{
    if (LevelDef *l = level())
        l->hasNumbers = true;
}

void ListTable::levelNumber(unsigned char offset)
{
    LevelDef *l = level();
    if (l && l->numbers.size() < size_t(Levels))
        l->numbers.push_back(offset);
}

// Turns the level text as read into the label's pattern.
void ListTable::finish(LevelDef &level, int index, const Decode &decode)
{
    LevelDef *l = &level;
    // nextLabel() calls this for every item; a second pass would take the first character of the
    // finished pattern for a length.
    if (l->finished)
        return;
    l->finished = true;
    if (applyMarker(*l, index))
        return;
    const QString raw = l->text;
    l->text.clear();
    if (raw.isEmpty())
        return;
    // The first character is the length of the rest; the group's closing
    // ';' is no part of it.
    const char16_t first = raw[0].unicode();
    qsizetype available = raw.size() - 1;
    if (available > 0 && raw.back() == QChar(char16_t(0xF000 + ';')))
        --available;
    // A length byte of 0x20 or more arrives shifted by 0xF000, which is undone here. The minimum
    // keeps raw[i] in range when the text was cut. For the stored characters 2, 0, '.', ';'
    // available drops from 3 to 2, and the loop reads the placeholder and the full stop.
    const qsizetype length = std::min<qsizetype>(first >= 0xF000 ? first - 0xF000 : first, available);
    for (qsizetype i = 1; i <= length; ++i) {
        const char16_t c = raw[i].unicode();
        // Offsets count from 1 with the length at 0, so i compares directly with the stored ones.
        // A placeholder not listed is dropped.
        const bool numbered = !l->hasNumbers
            || std::find(l->numbers.begin(), l->numbers.end(), uint8_t(std::min<qsizetype>(i, 255)))
                != l->numbers.end();
        if (c < Levels) {
            if (numbered)
                l->text += QChar(c); // a level number
        } else if (c >= 0xF000 && c <= 0xF0FF) {
            // Decoded control characters are dropped, as render() would read one below Levels as a
            // level number.
            if (const char16_t d = decode(uint8_t(c - 0xF000), l->font); d >= 0x20)
                l->text += QChar(d);
        } else if (c >= 0x20) {
            l->text += QChar(c);
        }
    }
}

const ListTable::LevelDef &ListTable::effective(Override &o, int level) const
{
    // Static because the function returns a reference to it when neither the list nor the override
    // defines the level.
    static const LevelDef Plain;
    const LevelDef *def = &Plain;
    if (o.listIndex >= 0 && level < m_lists[size_t(o.listIndex)].defined)
        def = &m_lists[size_t(o.listIndex)].levels[size_t(level)];
    // Both flags are needed: an override that changes only the start keeps the list's format.
    if (level < o.defined && o.levels[size_t(level)].formatOverride && o.levels[size_t(level)].hasLevel)
        def = &o.levels[size_t(level)];
    return *def;
}

QString ListTable::render(Override &o, int level)
{
    const LevelDef &def = effective(o, level);
    QString out;
    for (QChar ch : def.text) {
        const char16_t c = ch.unicode();
        if (c >= Levels) {
            out += ch;
            continue;
        }
        if (def.bullet)
            continue; // a bullet shows no number, though its text may name one
        // A number of this or an outer level; one not started yet counts as
        // its start.
        const int at = c;
        // Each number takes its own level's style: with level 0 at 2 in upper Roman and level 1 at
        // 3 in Arabic, the pattern 0 '.' 1 gives "II.3".
        const LevelDef &outer = effective(o, at);
        // Showing the start does not mark the level as started, so its first own item still takes
        // the start value.
        const int32_t n = o.started[size_t(at)] ? o.counter[size_t(at)] : outer.startAt;
        const bool persian = outer.style == NumberStyle::ArabicIndic && outer.persian;
        out += numberText(n, persian ? NumberStyle::Persian : outer.style);
    }
    switch (def.follow) {
    case 0:
        out += u'\t';
        break;
    case 1:
        out += u' ';
        break;
    default:
        break;
    }
    return out;
}

bool ListTable::nextLabel(int32_t ls, int level, QString &label, const Decode &decode)
{
    const auto it = m_byLs.constFind(ls);
    if (it == m_byLs.cend() || level < 0 || level >= Levels)
        return false;
    // Counters live in the override, so two overrides of one list count separately.
    Override &o = m_overrides[size_t(*it)];
    // Looked up once; a failed search is stored as -1 and not repeated.
    if (o.listIndex == -2) {
        const auto list = m_listIds.constFind(o.listId);
        o.listIndex = list != m_listIds.cend() ? *list : -1;
    }
    // A level the list does not define has no label.
    if (o.listIndex < 0
        || (level >= m_lists[size_t(o.listIndex)].defined
            && !(level < o.defined && o.levels[size_t(level)].formatOverride
                 && o.levels[size_t(level)].hasLevel)))
        return false;
    // The tables are complete (fonts included) by the first paragraph.
    for (int i = 0; i < Levels; ++i) {
        // All nine levels are finished, in list and override alike, because a label may name other
        // levels and effective() may pick either definition.
        finish(m_lists[size_t(o.listIndex)].levels[size_t(i)], i, decode);
        finish(o.levels[size_t(i)], i, decode);
    }
    const size_t l = size_t(level);
    // The first item takes the start value itself and later ones add one. With startOverride set,
    // the override's start is used, again after each restart.
    if (!o.started[l]) {
        const LevelDef &def = effective(o, level);
        const bool restart = level < o.defined && o.levels[l].startOverride;
        o.counter[l] = restart ? o.levels[l].startAt : def.startAt;
        o.started[l] = true;
    } else if (o.counter[l] < INT32_MAX) {
        ++o.counter[l];
    }
    // An item restarts the levels below it, unless they say otherwise.
    for (size_t below = l + 1; below < size_t(Levels); ++below) {
        // With every start at 1, items at levels 0, 1, 1, 0, 1 count 1, 1, 2, 2, 1: the second
        // item at level 0 resets level 1.
        if (!effective(o, int(below)).noRestart)
            o.started[below] = false;
    }
    label = render(o, level);
    return true;
}

} // namespace richtext::rtf
