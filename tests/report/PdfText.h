#pragma once
// Reading a PDF back as the user's viewer would: the words on each page with their boxes, from
// `pdftotext -bbox`, in 96-dpi pixels from the paper's top-left corner.

#include "report/ReportExport.h"
#include "report/ReportPages.h"

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

namespace report_test {

struct PdfWord {
    int page = 0;  // 0-based
    QString text;
    QRectF box;    // 96-dpi pixels
};

inline bool have_pdftotext() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// The words of `pdf` in reading order; empty when pdftotext fails.
inline QList<PdfWord> read_pdf_words(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = -1;
    constexpr double px_per_pt = 96.0 / 72.0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QTextDocument unescape;
        unescape.setHtml(m.captured(5));
        const QPointF top_left(m.captured(1).toDouble() * px_per_pt, m.captured(2).toDouble() * px_per_pt);
        const QPointF bottom_right(m.captured(3).toDouble() * px_per_pt, m.captured(4).toDouble() * px_per_pt);
        words.append({page, unescape.toPlainText(), QRectF(top_left, bottom_right)});
    }
    return words;
}

// Writes `pages` to a PDF in a temporary folder and reads its words back.
inline QList<PdfWord> pdf_words_of(const qurlex::report::ReportPages& pages) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    QString error;
    if (!qurlex::report::export_pdf(pages, file, error)) return {};
    return read_pdf_words(file);
}

// Where the words of `phrase` (split at blanks) stand one after the other on one line: the box
// of the whole phrase for each place it is found.
inline QList<PdfWord> find_phrase(const QList<PdfWord>& words, const QString& phrase) {
    const QStringList parts = phrase.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QList<PdfWord> found;
    if (parts.isEmpty()) return found;
    for (qsizetype i = 0; i + parts.size() <= words.size(); ++i) {
        PdfWord hit = words[i];
        bool ok = true;
        for (qsizetype k = 0; k < parts.size() && ok; ++k) {
            const PdfWord& w = words[i + k];
            ok = w.text == parts[k] && w.page == hit.page && std::abs(w.box.center().y() - hit.box.center().y()) < 2;
            if (ok) hit.box |= w.box;
        }
        if (ok) {
            hit.text = phrase;
            found.append(hit);
        }
    }
    return found;
}

inline QString pdf_text_of(const QList<PdfWord>& words) {
    QStringList out;
    for (const PdfWord& w : words) out.append(w.text);
    return out.join(QLatin1Char(' '));
}

}  // namespace report_test
