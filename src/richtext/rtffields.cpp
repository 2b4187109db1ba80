/*
 * Gathers the bytes of a field's instruction and, when its result begins, turns a hyperlink target
 * into an index into the shared link table, which the result's character format then carries.
 */
#include "rtffields.h"

#include "codepage.h"
#include "rtfmarks.h"

namespace richtext::rtf {

void Fields::field(State &st)
{
    if (st.dest == Dest::Text && m_fields.size() < MaxFields) {
        m_fields.push_back({});
        // Counts the open fields, so the innermost is at st.fields - 1 and 0 means none.
        st.fields = uint8_t(m_fields.size());
    }
}

void Fields::instruction(State &st)
{
    st.dest = st.fields > 0 && st.dest == Dest::Text ? Dest::FieldInst : Dest::Skip;
}

void Fields::text(const State &st, const unsigned char *s, size_t n)
{
    if (st.fields == 0)
        return;
    QByteArray &inst = m_fields[st.fields - 1].instruction;
    if (inst.size() + qsizetype(n) <= MaxInstruction)
        inst.append(reinterpret_cast<const char *>(s), qsizetype(n));
}

void Fields::result(State &st)
{
    if (st.dest != Dest::Text || st.fields == 0)
        return;
    Field &f = m_fields[st.fields - 1];
    // Parsed once per field, so a second result group reuses the link and does not add it again.
    if (!f.parsed) {
        f.parsed = true;
        const QString target = hyperlinkTarget(decodeCodePage(f.instruction, m_tables.codePage));
        if (!target.isEmpty() && m_tables.links.size() < MaxLinks) {
            f.link = int(m_tables.links.size());
            m_tables.links.push_back(target);
        }
    }
    if (f.link >= 0)
        st.cf.link = f.link;
}

} // namespace richtext::rtf
