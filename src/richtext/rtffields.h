#pragma once
// Fields (\field): the instruction (\fldinst) is read, the result
// (\fldrslt) is shown. A HYPERLINK instruction makes the result a link:
// its target goes to RtfTables::links, and the result's text carries its
// index.

#include "rtfstate.h"

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace richtext::rtf {

class Fields {
public:
    // Limits with reasons (the input is untrusted): fields nest a few deep
    // (a page number in a link); deeper ones show their result unmarked. An
    // instruction is a URL or a bookmark; longer ones are cut. Links past
    // the limit show as text.
    static constexpr size_t MaxFields = 16;
    static constexpr qsizetype MaxInstruction = 4096;
    static constexpr size_t MaxLinks = 65536;

    explicit Fields(RtfTables &tables) : m_tables(tables) { }

    void field(State &st);       // \field
    void instruction(State &st); // \fldinst
    void result(State &st);      // \fldrslt: its text is the innermost field's link
    // Text of the innermost field's instruction.
    void text(const State &st, const unsigned char *s, size_t n);
    // A group closes: the fields opened in it end.
    void endGroup(const State &parent)
    {
        if (m_fields.size() > parent.fields)
            m_fields.resize(parent.fields);
    }

private:
    struct Field {
        QByteArray instruction;
        int link = -1;
        bool parsed = false;
    };
    RtfTables &m_tables;
    std::vector<Field> m_fields; // the fields open, innermost last
};

} // namespace richtext::rtf
