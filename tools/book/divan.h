#pragma once
// The Divan as the publisher's TSV carries it: one row per couplet, UTF-8,
// with a header row (poem, letter, couplet, fa1, fa2, en1, en2).

#include <QList>
#include <QString>

namespace book {

struct Couplet {
    int number = 0;
    QString fa1, fa2; // the two hemistichs
    QString en1, en2; // the translation; both empty where it has none
};

struct Poem {
    int number = 0;
    QString letter; // rhyme-letter section, by its Latin name ("Alif", ...)
    QList<Couplet> couplets;
};

// Reads and checks the TSV: poems numbered 1, 2, ... in order, couplets
// numbered 1, 2, ... inside each poem, no empty hemistich. Throws
// std::runtime_error naming the file and line on anything else.
QList<Poem> readDivan(const QString &path);

// The Persian name of a rhyme-letter section ("Alif" -> "الف").
QString letterName(const QString &latinName);

} // namespace book
