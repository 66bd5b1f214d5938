// The real sample templates: each is read, given made-up datasets under the names it uses,
// prepared and painted; a template written back and read again prepares to the same pages.

#include "FakeDataSource.h"
#include "PdfText.h"
#include "ReportTestUtil.h"
#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"
#include "report/ReportEngine.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

using namespace qurlex::report;

namespace {

QString samples_dir() { return QStringLiteral(QURLEX_SHARED_SAMPLES) + QStringLiteral("/fr3-samples"); }

// Dataset and field names a template refers to, from bindings and from expressions.
QHash<QString, QStringList> referenced_fields(const ReportTemplate& r) {
    QHash<QString, QStringList> fields;
    const auto add = [&fields](const QString& ds, const QString& f) {
        if (ds.isEmpty()) return;
        QStringList& list = fields[ds];
        if (!f.isEmpty() && !list.contains(f, Qt::CaseInsensitive)) list.append(f);
    };
    static const QRegularExpression ref(QStringLiteral("([\\w][\\w ]*?)\\s*\\.\\s*\"([^\"]*)\""));
    const auto scan = [&](const QString& text) {
        for (auto it = ref.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            add(m.captured(1).trimmed(), m.captured(2));
        }
    };
    for (const QString& name : listed_dataset_names(r)) add(name, {});
    for (const auto& p : r.pages)
        for (const auto& b : p.bands) {
            add(effective_dataset_name(b.dataset_name, b.dataset), {});
            scan(b.condition), scan(b.filter);
            for (const auto& o : b.objects) {
                add(effective_dataset_name(o.dataset_name, o.dataset), o.data_field);
                scan(o.text), scan(o.expression), scan(o.file_link);
            }
        }
    return fields;
}

std::vector<std::unique_ptr<FakeDataSource>> make_datasets(const ReportTemplate& r) {
    std::vector<std::unique_ptr<FakeDataSource>> out;
    const auto fields = referenced_fields(r);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        QList<QStringList> records;
        for (int row = 0; row < 3; ++row) {
            QStringList values;
            for (int f = 0; f < it.value().size(); ++f) values.append(QString::number(7891000 + row * 13 + f));
            records.append(values);
        }
        out.push_back(std::make_unique<FakeDataSource>(it.key(), it.value(), records));
    }
    return out;
}

QList<const ReportDataSource*> pointers(const std::vector<std::unique_ptr<FakeDataSource>>& data) {
    QList<const ReportDataSource*> out;
    for (const auto& d : data) out.append(d.get());
    return out;
}

// Paints a page at 50 dpi on white and tells whether anything was drawn.
bool page_has_ink(const ReportPages& pages, int page) {
    const QSizeF mm = pages.page_size_mm(page);
    QImage image(QSize(int(mm.width() * 50 / 25.4) + 1, int(mm.height() * 50 / 25.4) + 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(50 / 25.4, 50 / 25.4);
    pages.paint_page(painter, page);
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
}

// What a prepared report shows, as text, for comparing two runs.
QStringList describe(const PreparedReport& pages) {
    QStringList out;
    for (int p = 0; p < pages.page_count(); ++p)
        for (const PreparedItem& i : pages.pages()[p].items) {
            QStringList lines;
            for (const auto& l : i.lines.lines) lines.append(l.text);
            out.append(QStringLiteral("%1 %2 %3 %4,%5,%6,%7 %8 %9")
                           .arg(p).arg(int(i.kind)).arg(i.name)
                           .arg(i.rect.x(), 0, 'f', 2).arg(i.rect.y(), 0, 'f', 2)
                           .arg(i.rect.width(), 0, 'f', 2).arg(i.rect.height(), 0, 'f', 2)
                           .arg(lines.join(QLatin1Char('|'))).arg(i.image.isNull() ? 0 : i.image.width()));
        }
    return out;
}

}  // namespace

class TestReportSamples : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void each_template_prepares_and_paints_data();
    void each_template_prepares_and_paints();
    void written_template_prepares_the_same_data() { each_template_prepares_and_paints_data(); }
    void written_template_prepares_the_same();
    void program_templates_prepare_data();
    void program_templates_prepare();
    void static_texts_print_whole_where_laid_out_data() { each_template_prepares_and_paints_data(); }
    void static_texts_print_whole_where_laid_out();
    void damaged_templates_never_crash_data() { each_template_prepares_and_paints_data(); }
    void damaged_templates_never_crash();
    void cleanupTestCase();

private:
    QStringList table_;
    int prepared_ = 0;
    int total_ = 0;
};

void TestReportSamples::initTestCase() {
    if (!QDir(samples_dir()).exists()) QSKIP("the shared sample templates are not on this machine");
}

void TestReportSamples::each_template_prepares_and_paints_data() {
    QTest::addColumn<QString>("path");
    const QDir dir(samples_dir());
    for (const QString& name : dir.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestReportSamples::each_template_prepares_and_paints() {
    QFETCH(QString, path);
    ++total_;
    const QString name = QFileInfo(path).fileName();
    const Fr3ReadResult read = read_fr3_file(path);
    if (!read.ok) {
        table_.append(QStringLiteral("%1 | not read | %2").arg(name, read.error.section(QLatin1Char('\n'), 0, 0)));
        return;  // refused with a clear text (an inherited template without its parent beside it)
    }
    const auto data = make_datasets(read.report);
    PrepareOptions options;
    options.base_dir = samples_dir();
    const PrepareResult result =
        prepare_report(std::make_shared<const ReportTemplate>(read.report), pointers(data), options);
    if (!result.pages) {
        table_.append(QStringLiteral("%1 | not prepared | %2").arg(name, result.error));
        return;
    }
    QVERIFY(result.error.isEmpty());
    for (int p = 0; p < result.pages->page_count(); ++p)
        QVERIFY2(page_has_ink(*result.pages, p), qPrintable(QStringLiteral("page %1 is blank").arg(p + 1)));
    ++prepared_;
    table_.append(QStringLiteral("%1 | %2 page(s) | %3 warning(s): %4")
                      .arg(name).arg(result.pages->page_count()).arg(result.warnings.size())
                      .arg(result.warnings.mid(0, 3).join(QStringLiteral("; "))));
}

void TestReportSamples::written_template_prepares_the_same() {
    QFETCH(QString, path);
    const Fr3ReadResult first = read_fr3_file(path);
    if (!first.ok) return;
    const Fr3ReadResult second = read_fr3_bytes(write_fr3_bytes(first.report));
    QVERIFY2(second.ok, qPrintable(second.error));
    QCOMPARE(second.report, first.report);
    const auto data = make_datasets(first.report);
    PrepareOptions options;
    options.now = QDateTime(QDate(2024, 5, 17), QTime(9, 30));
    const PrepareResult a = prepare_report(std::make_shared<const ReportTemplate>(first.report), pointers(data), options);
    const PrepareResult b = prepare_report(std::make_shared<const ReportTemplate>(second.report), pointers(data), options);
    QCOMPARE(b.error, a.error);
    QCOMPARE(bool(b.pages), bool(a.pages));
    if (a.pages) QCOMPARE(describe(*b.pages), describe(*a.pages));
}

void TestReportSamples::program_templates_prepare_data() {
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(QURLEX_SOURCE_DIR) + QStringLiteral("/data/folder"));
    const QStringList names = dir.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) QSKIP("the program's sample templates are not there");
    for (const QString& name : names) QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

// The set-up sheets that come with the program, with the three datasets as a run fills them:
// every name they use is known, and 200 tools prepare well within the time a user waits. Their
// "Page n of m" is filled in after one run, as a run knowing the count would print it.
void TestReportSamples::program_templates_prepare() {
    QFETCH(QString, path);
    const Fr3ReadResult read = read_fr3_file(path);
    QVERIFY2(read.ok, qPrintable(read.error));
    const auto fields = referenced_fields(read.report);
    QVERIFY(fields.contains(QStringLiteral("Tool Table")));
    std::vector<std::unique_ptr<FakeDataSource>> data;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const bool tools = it.key() == QLatin1String("Tool Table");
        data.push_back(std::make_unique<FakeDataSource>(it.key(), it.value()));
        for (int row = 0; row < (tools ? 200 : 1); ++row) {
            QStringList values;
            for (const QString& f : it.value()) values.append(QStringLiteral("%1 %2\r\nline two").arg(f).arg(row + 1));
            data.back()->add(values);
        }
    }
    const auto report = std::make_shared<const ReportTemplate>(read.report);
    const PrepareResult result = prepare_report(report, pointers(data), report_test::test_options());
    QVERIFY2(result.pages, qPrintable(result.error));
    ReportRun run(report, pointers(data), report_test::test_options(), 0);
    run.run();
    QVERIFY(run.read_page_count());
    QVERIFY(run.fill_in_page_count());
    const QString difference = report_test::first_difference(
        *result.pages, report_test::prepared_in_two_runs(report, pointers(data), report_test::test_options()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY2(result.warnings.isEmpty(), qPrintable(result.warnings.join("; ")));
    QVERIFY(result.pages->page_count() > 10);
    for (int p = 0; p < result.pages->page_count(); ++p) QVERIFY(page_has_ink(*result.pages, p));
    int tool_rows = 0;
    for (const auto& page : result.pages->pages())
        for (const PreparedItem& i : page.items) tool_rows += i.text.startsWith(QLatin1String("Description ")) ? 1 : 0;
    QCOMPARE(tool_rows, 200);
}

// Whether a memo's printed text is fixed by the template: no expression, no data field, and no
// script that names the memo (a script may change its text or hide it; scripts are not run).
bool is_static_memo(const ReportObject& o, const QString& script) {
    if ((o.kind != ObjectKind::Memo && o.kind != ObjectKind::SysMemo) || !o.visible || !o.printable) return false;
    if (!o.data_field.isEmpty() || o.text.trimmed().isEmpty()) return false;
    const QString open = o.expression_delimiters.section(QLatin1Char(','), 0, 0);
    if (o.allow_expressions && o.text.contains(open.isEmpty() ? QStringLiteral("[") : open)) return false;
    const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(o.name)),
                                   QRegularExpression::CaseInsensitiveOption);
    return o.name.isEmpty() || !script.contains(named);
}

// Text that needs a Chinese, Japanese or Korean font, which this machine may not have.
bool needs_cjk_font(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const QChar::Script s = c.script();
        return s == QChar::Script_Han || s == QChar::Script_Hiragana || s == QChar::Script_Katakana ||
               s == QChar::Script_Hangul;
    });
}

QStringList words_of(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Whether the words of `text` stand in `page`'s words whose boxes lie inside `rect`, in their order
// (other texts printed in the same place may stand between them).
bool printed_in(const QList<report_test::PdfWord>& words, int page, const QRectF& rect, const QString& text,
                QStringList& seen) {
    const QStringList wanted = words_of(text);
    qsizetype next = 0;
    for (const auto& w : words) {
        if (w.page != page || !rect.contains(w.box)) continue;
        seen.append(w.text);
        if (next < wanted.size() && w.text.contains(wanted[next])) ++next;
    }
    return next == wanted.size();
}

// Whether `item`'s box has room for its whole text: its lines (wrapped to the box when the memo
// wraps, with the engine's pixel of slack) fit inside, across and, when there are several, down.
// A text the template gives too little room is cut at the box's edge, however it is printed.
bool box_holds_text(const PreparedItem& item, const ReportObject& o, const QString& text) {
    if (o.rotation != 0) return true;
    const double inner = item.rect.width() - 2 * o.gap_x;
    const MemoText lines = layout_memo_text(RichText{text, {}}, item.font, inner + 1, o.word_wrap, o.line_spacing);
    if (lines.widest_line > inner + px_per_mm) return false;
    return lines.lines.size() == 1 || lines.height() + 2 * o.gap_y <= item.rect.height() + px_per_mm;
}

// Every memo of the template with a fixed text prints that text whole in the PDF, inside its
// laid-out box (within 1 mm), each time its band prints; and its box stands where the template
// puts it across the page.
void TestReportSamples::static_texts_print_whole_where_laid_out() {
    QFETCH(QString, path);
    if (!report_test::have_pdftotext()) QSKIP("pdftotext is not installed: the PDF cannot be read back");
    const Fr3ReadResult read = read_fr3_file(path);
    if (!read.ok) return;
    const auto data = make_datasets(read.report);
    PrepareOptions options;
    options.base_dir = samples_dir();
    const PrepareResult result =
        prepare_report(std::make_shared<const ReportTemplate>(read.report), pointers(data), options);
    if (!result.pages) return;
    const QList<report_test::PdfWord> words = report_test::pdf_words_of(*result.pages);
    QStringList lost;
    int checked = 0, no_room = 0;
    for (const ReportPage& page : read.report.pages)
        for (const ReportBand& band : page.bands) {
            bool band_printed = false;
            QHash<const ReportObject*, QList<std::pair<int, PreparedItem>>> prints;
            for (int p = 0; p < result.pages->page_count(); ++p)
                for (const PreparedItem& item : result.pages->pages()[p].items) {
                    if (!item.object || item.object < band.objects.data() ||
                        item.object >= band.objects.data() + band.objects.size()) continue;
                    band_printed = true;
                    prints[item.object].append({p, item});
                }
            if (!band_printed) continue;
            for (const ReportObject& o : band.objects) {
                if (!is_static_memo(o, read.report.script_text)) continue;
                const QString text = o.allow_html_tags ? parse_html_tags(o.text).text : o.text;
                if (needs_cjk_font(text)) continue;
                ++checked;
                if (prints.value(&o).isEmpty()) lost.append(QStringLiteral("%1: not printed").arg(o.name));
                for (const auto& [p, item] : prints.value(&o)) {
                    const QRectF rect = item.rect;
                    if (!box_holds_text(item, o, text)) {
                        ++no_room;
                        qInfo().noquote() << "  no room in its box:" << o.name << text.simplified();
                        continue;
                    }
                    // Across the page the template's box is the laid-out one (the designer saves
                    // aligned objects where they stand); down the page, bands grow and move.
                    QRectF laid_out(page.left_margin * px_per_mm + o.left, rect.top(), o.width, rect.height());
                    if (o.auto_width || o.rotation != 0) laid_out = rect;
                    if (std::abs(rect.left() - laid_out.left()) > 0.01 || std::abs(rect.width() - laid_out.width()) > 0.01)
                        lost.append(QStringLiteral("%1: box moved across the page").arg(o.name));
                    QStringList seen;
                    const QRectF area = laid_out.normalized().adjusted(-px_per_mm, -px_per_mm, px_per_mm, px_per_mm);
                    if (!printed_in(words, p, area, text, seen))
                        lost.append(QStringLiteral("%1 page %2: \"%3\" printed as \"%4\"")
                                        .arg(o.name).arg(p + 1).arg(text, seen.join(QLatin1Char(' '))));
                }
            }
        }
    qInfo().noquote() << QFileInfo(path).fileName() << checked << "fixed texts," << lost.size() << "not whole,"
                      << no_room << "print(s) without room";
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1Char('\n'))));
}

// Damaged copies of a template (bytes changed, cut off, parts doubled or dropped) are refused with a
// message or prepared and painted; nothing may crash or hang.
void TestReportSamples::damaged_templates_never_crash() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    QRandomGenerator random(quint32(qHash(QFileInfo(path).fileName())));
    for (int round = 0; round < 30; ++round) {
        QByteArray bytes = original;
        const int at = random.bounded(int(bytes.size()));
        const int length = random.bounded(1, 200);
        switch (round % 4) {
        case 0:
            for (int k = 0; k < 8; ++k) bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            break;
        case 1: bytes.truncate(at); break;
        case 2: bytes.insert(at, bytes.mid(random.bounded(int(bytes.size())), length)); break;
        default: bytes.remove(at, length); break;
        }
        const Fr3ReadResult read = read_fr3_bytes(bytes);
        if (!read.ok) {
            QVERIFY(!read.error.isEmpty());
            continue;
        }
        const auto data = make_datasets(read.report);
        const PrepareResult result =
            prepare_report(std::make_shared<const ReportTemplate>(read.report), pointers(data), PrepareOptions{});
        if (!result.pages) continue;
        QImage image(60, 80, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.scale(0.25, 0.25);
        result.pages->paint_page(painter, 0);
    }
}

void TestReportSamples::cleanupTestCase() {
    if (total_ == 0) return;
    qInfo().noquote() << "\nSample templates (" << prepared_ << "of" << total_ << "prepared and painted):\n"
                      << table_.join(QLatin1Char('\n'));
    QVERIFY2(prepared_ * 3 >= total_, "fewer than a third of the sample templates prepare");
}

QTEST_MAIN(TestReportSamples)
#include "test_report_samples.moc"
