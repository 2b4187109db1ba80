#pragma once
// Whether a file is a reader program of this project that a book can be bound to.

#include <QByteArrayView>
#include <QString>

namespace bookpack {

// Empty when `program` (without any package bound to it) is an ELF executable
// carrying the reader mark (content/readermark.h); otherwise why it is not.
// The bytes are untrusted: they are whatever file the publisher named.
QString whyNotAReader(QByteArrayView program);

} // namespace bookpack
