#pragma once
// What the lines of an NC text are, written independently of the NC source so the source can
// be checked against it (tests and the line-splitter fuzz target): the LF-separated pieces, a
// last piece only when the text does not end with LF, every CR removed.

#include <QByteArray>
#include <QByteArrayList>

inline QList<QByteArray> expected_nc_lines(const QByteArray& bytes)
{
    QList<QByteArray> pieces = bytes.split('\n');
    if (bytes.isEmpty() || bytes.endsWith('\n'))
        pieces.removeLast();
    for (QByteArray& piece : pieces)
        piece.replace("\r", "");
    return pieces;
}
