// Reading and writing .fr3 templates: the traps of real files, defaults, kept unknown content,
// round trips of the sample templates, inherited templates.

#include "report/Fr3Properties.h"
#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qurlex::report;

namespace {

// Builds the smallest template the reader accepts, with CR LF line ends and a standalone="no"
// declaration: one A4 portrait page with 10 mm margins holding `page_content`, and
// `root_attributes` placed on TfrxReport.
QByteArray wrap_page(const QByteArray& page_content, const QByteArray& root_attributes = {}) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n<TfrxReport Version=\"6.4.1\" " +
           root_attributes + ">\r\n  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" "
           "PaperSize=\"9\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\r\n" +
           page_content + "\r\n  </TfrxReportPage>\r\n</TfrxReport>\r\n";
}

// On failure it only warns and still returns the result's report, so the comparisons that follow
// show what went wrong.
ReportTemplate read_ok(const QByteArray& bytes) {
    const Fr3ReadResult r = read_fr3_bytes(bytes);
    if (!r.ok) qWarning() << r.error;
    return r.report;
}

// at() expects a first page holding a first band with at least one object; every template given to
// it here has them.
const ReportObject& first_object(const ReportTemplate& r) { return r.pages.at(0).bands.at(0).objects.at(0); }

// The first attribute of that name wins; a missing name gives an empty string.
QString extra_value(const Fr3AttributeList& list, const QString& name) {
    for (const auto& a : list)
        if (a.name == name) return a.value;
    return {};
}

// QURLEX_SHARED_SAMPLES is a string literal fixed at build time; tests using this folder skip when
// it is absent.
QString samples_dir() { return QStringLiteral(QURLEX_SHARED_SAMPLES) + QStringLiteral("/fr3-samples"); }

}  // namespace

class TestFr3Reader : public QObject {
    Q_OBJECT
private slots:
    void numbers_read_with_comma_or_point_data();
    void numbers_read_with_comma_or_point();
    void damaged_files_still_read_data();
    void damaged_files_still_read();
    void files_that_are_no_template_are_refused_data();
    void files_that_are_no_template_are_refused();
    void missing_attributes_take_class_defaults();
    void fmx_colours_and_defaults();
    void parent_font_follows_font_attributes();
    void datasets_from_list_and_hex_blob();
    void unknown_content_survives_a_round_trip();
    void save_writes_back_what_was_read_data();
    void save_writes_back_what_was_read();
    void new_report_has_designer_defaults();
    void edited_model_round_trips();
    void sample_templates_round_trip_data();
    void sample_templates_round_trip();
    void inherited_template_merges_onto_parent();
    void inherited_template_without_parent_is_refused();
};

void TestFr3Reader::numbers_read_with_comma_or_point_data() {
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<double>("expected");
    QTest::newRow("decimal comma") << QByteArray("18,89765") << 18.89765;
    QTest::newRow("decimal point") << QByteArray("18.89765") << 18.89765;
    QTest::newRow("negative with comma") << QByteArray("-5,32514") << -5.32514;
    QTest::newRow("integer") << QByteArray("718") << 718.0;
    QTest::newRow("long fraction") << QByteArray("718,110717773438") << 718.110717773438;
}

void TestFr3Reader::numbers_read_with_comma_or_point() {
    QFETCH(QByteArray, left);
    QFETCH(double, expected);
    const ReportTemplate r = read_ok(wrap_page(
        "<TfrxMasterData Name=\"M\" Left=\"0\" Top=\"0\" Width=\"718,1107\" Height=\"20\">"
        "<TfrxMemoView Name=\"A\" Left=\"" + left + "\" Top=\"1\" Width=\"2\" Height=\"3\"/></TfrxMasterData>"));
    QCOMPARE(first_object(r).left, expected);
    // The band's width uses a comma too and goes through the same number reading.
    QCOMPARE(r.pages[0].bands[0].width, 718.1107);
}

void TestFr3Reader::damaged_files_still_read_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("author");
    const QByteArray memo =
        "<TfrxMasterData Name=\"M\" Height=\"20\"><TfrxMemoView Name=\"A\" Text=\"x\"/></TfrxMasterData>";
    // When the bytes are not valid UTF-8, the whole text is taken as Windows-1252, as the expected
    // author shows.
    QTest::newRow("invalid UTF-8 taken as Windows-1252")
        << wrap_page(memo, "ReportOptions.Author=\"Padr\xE3o \x80\"") << QStringLiteral("Padrão €");
    QTest::newRow("valid UTF-8 kept") << wrap_page(memo, "ReportOptions.Author=\"Padr\xC3\xA3o\"")
                                      << QStringLiteral("Padrão");
    // Text after the root end tag, even an unfinished "<x", is ignored.
    QTest::newRow("designer settings after the root end tag")
        << wrap_page(memo, "ReportOptions.Author=\"a\"") + "[Form4.TfrxObjectInspector]\r\nSplit=120\r\n<x"
        << QStringLiteral("a");
    // Text before the XML declaration is skipped.
    QTest::newRow("unrelated text before the XML")
        << "SELECT * FROM x;\r\n" + wrap_page(memo, "ReportOptions.Author=\"b\"") << QStringLiteral("b");
    // A UTF-8 byte order mark is dropped before reading.
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + wrap_page(memo, "ReportOptions.Author=\"c\"")
                                     << QStringLiteral("c");
}

void TestFr3Reader::damaged_files_still_read() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, author);
    const Fr3ReadResult r = read_fr3_bytes(bytes);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(extra_value(r.report.extra, "ReportOptions.Author"), author);
    // In every row the memo under the damaged parts is still read.
    QCOMPARE(first_object(r.report).text, QStringLiteral("x"));
}

void TestFr3Reader::files_that_are_no_template_are_refused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message_part");
    QTest::newRow("INI text only") << QByteArray("[Form4.TfrxObjectInspector]\r\nSplit=120\r\n")
                                   << QStringLiteral("holds no report XML");
    QTest::newRow("other XML root") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>")
                                    << QStringLiteral("root element is <html>");
    // left(150) cuts the file inside the page element, so the XML ends unclosed.
    QTest::newRow("cut off in the middle") << wrap_page("<TfrxMasterData Name=\"M\">").left(150)
                                           << QStringLiteral("cannot be read");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("holds no report XML");
    // A hundred thousand open elements are refused with a depth message rather than read.
    QTest::newRow("elements nested without end") << "<TfrxReport>" + QByteArray("<a>").repeated(100000)
                                                 << QStringLiteral("nested too deeply");
}

void TestFr3Reader::files_that_are_no_template_are_refused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message_part);
    const Fr3ReadResult r = read_fr3_bytes(bytes);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(message_part), qPrintable(r.error));
}

// Attributes left out take defaults that differ by class: a memo wraps words with a gap of 2 and
// an Arial font of height -13, a picture is stretched keeping its aspect ratio, and a barcode
// shows its text.
void TestFr3Reader::missing_attributes_take_class_defaults() {
    const ReportTemplate r = read_ok(wrap_page(
        "<TfrxMasterData Name=\"M\" Height=\"20\">"
        "<TfrxMemoView Name=\"A\"/><TfrxPictureView Name=\"P\"/><TfrxGradientView Name=\"G\" Style=\"gsVertical\"/>"
        "<TfrxBarCodeView Name=\"B\"/><TfrxMemoView Name=\"W\" WordWrap=\"false\" HAlign=\"haRight\"/>"
        "</TfrxMasterData>"));
    const auto& objects = r.pages[0].bands[0].objects;
    QCOMPARE(objects[0].kind, ObjectKind::Memo);
    QVERIFY(objects[0].word_wrap);
    QCOMPARE(objects[0].gap_x, 2.0);
    QCOMPARE(objects[0].font.name, QStringLiteral("Arial"));
    QCOMPARE(objects[0].font.height, -13.0);
    QCOMPARE(objects[0].fill.back_color, color_none);
    QCOMPARE(objects[1].kind, ObjectKind::Picture);
    QVERIFY(objects[1].stretched && objects[1].keep_aspect_ratio && !objects[1].center);
    QCOMPARE(objects[2].kind, ObjectKind::Gradient);
    QCOMPARE(objects[2].gradient_style, GradientStyle::Vertical);
    QCOMPARE(objects[2].end_color, color_gray);
    QVERIFY(objects[2].style_name.isEmpty());  // a gradient's Style is its direction
    QCOMPARE(objects[3].kind, ObjectKind::Barcode);
    QVERIFY(objects[3].show_text);
    QVERIFY(!objects[4].word_wrap);  // lower-case boolean
    QCOMPARE(objects[4].h_align, HAlign::Right);
}

// IsFMXReport switches the reader to another dialect, where colours are signed 32-bit ARGB values
// held in qint64 and the defaults for font and back colour differ.
void TestFr3Reader::fmx_colours_and_defaults() {
    const ReportTemplate r = read_ok(wrap_page(
        "<TfrxMasterData Name=\"M\" Height=\"20\"><TfrxMemoView Name=\"A\" Font.Color=\"-16777088\" "
        "Font.Height=\"-13,3333330154419\" ParentFont=\"False\"/><TfrxMemoView Name=\"B\"/></TfrxMasterData>",
        "ReportOptions.IsFMXReport=\"True\""));
    QVERIFY(r.is_fmx);
    const auto& objects = r.pages[0].bands[0].objects;
    // The colour is kept exactly as written, sign included.
    QCOMPARE(objects[0].font.color, qint64(-16777088));
    QCOMPARE(objects[0].font.height, -13.3333330154419);
    QCOMPARE(objects[1].font.color, qint64(-16777216));  // opaque black, not transparent 0
    QCOMPARE(objects[1].fill.back_color, qint64(0));     // fully transparent
    // The dialect's defaults are not written out again.
    const QByteArray written = write_fr3_bytes(r);
    QVERIFY(written.contains("IsFMXReport=\"True\""));
    // Defaults left unwritten must read back to the same model.
    QCOMPARE(read_ok(written), r);
}

// Whether an object uses its parent's font follows the font attributes: none means the parent's
// font, Font.* without ParentFont means its own font, and an explicit ParentFont="True" wins over
// font attributes.
void TestFr3Reader::parent_font_follows_font_attributes() {
    const ReportTemplate r = read_ok(wrap_page(
        "<TfrxMasterData Name=\"M\" Height=\"20\"><TfrxMemoView Name=\"A\"/>"
        "<TfrxBarCodeView Name=\"B\" Font.Height=\"-12\"/>"
        "<TfrxMemoView Name=\"C\" Font.Height=\"-16\" ParentFont=\"True\"/></TfrxMasterData>"));
    const auto& objects = r.pages[0].bands[0].objects;
    QVERIFY(objects[0].parent_font);
    QVERIFY(!objects[1].parent_font);
    QCOMPARE(objects[1].font.height, -12.0);
    QVERIFY(objects[2].parent_font);
    QCOMPARE(read_ok(write_fr3_bytes(r)), r);
}

void TestFr3Reader::datasets_from_list_and_hex_blob() {
    // The root blob of older files: a property stream whose strings are attribute fragments.
    QByteArray stream("\x04Left\x03\x86\x01\x08" "Datasets\x01\x01\x06\x14 DataSetName=\"Banco\"");
    stream += QByteArray(1, '\0') + "\x01\x06\x1e DataSet=\"x\" DataSetName=\"Tool Table\"" + QByteArray(2, '\0');
    // The blob goes into PropData as upper-case hex, as the root attribute carries it.
    const QByteArray blob = stream.toHex().toUpper();
    const ReportTemplate old_style = read_ok(wrap_page("", "PropData=\"" + blob + "\""));
    // Names come from the DataSetName fragments in the stream, in stream order.
    QCOMPARE(listed_dataset_names(old_style), QStringList({"Banco", "Tool Table"}));
    const ReportTemplate new_style = read_ok(
        "<TfrxReport><Datasets><item DataSet=\"frxDB\" DataSetName=\"Single Table\"/><item DataSet=\"Only\"/>"
        "</Datasets><TfrxReportPage Name=\"P\"/></TfrxReport>");
    // An item without DataSetName gives its DataSet value instead.
    QCOMPARE(listed_dataset_names(new_style), QStringList({"Single Table", "Only"}));
}

// Attributes, enumeration values, child elements and classes the reader does not handle are kept
// on the nearest model element and written back.
void TestFr3Reader::unknown_content_survives_a_round_trip() {
    const ReportTemplate r = read_ok(wrap_page(
        "<Guides X=\"1\"/>"
        "<TfrxMasterData Name=\"M\" Height=\"20\" Columns=\"2\" HAlign=\"haWeird\">"
        "<TfrxMemoView Name=\"A\" Left=\"abc\" ContentScaleOptions.Constraints.MaxIterationValue=\"0\">"
        "<Highlights><item Condition=\"x\"/></Highlights></TfrxMemoView>"
        "<TfrxChartView Name=\"Chart1\" Left=\"1\" PropData=\"0A0B\"><TfrxSeriesItem X=\"1\"/></TfrxChartView>"
        "<Junk a=\"1\"/>"
        "</TfrxMasterData>",
        "IniFile=\"\\Software\\Fast Reports\" OnStartReport=\"Go\""));
    const auto& band = r.pages[0].bands[0];
    QCOMPARE(band.extra.size(), 2);  // Columns, and an enumeration value the reader does not know
    QCOMPARE(band.objects[0].extra.size(), 2);  // ContentScale..., and Left with a value it cannot read
    QCOMPARE(band.objects[0].unknown_children.size(), 1);
    QCOMPARE(band.objects[1].kind, ObjectKind::Other);
    QCOMPARE(band.objects[1].class_name, QStringLiteral("TfrxChartView"));
    QCOMPARE(band.unknown_children.size(), 1);
    // The junk element is the band's third child, after the memo (0) and the chart (1); the
    // position keeps it in its place on writing.
    QCOMPARE(band.unknown_children[0].position, 2);
    QCOMPARE(r.pages[0].unknown_children.size(), 1);  // an element that is neither band nor object
    const QByteArray written = write_fr3_bytes(r);
    // The unreadable Left comes back as it was written.
    QVERIFY(written.contains("Left=\"abc\""));
    QCOMPARE(written.count("Left="), 2);  // the chart's and the kept value: never twice on one element, never added
    QCOMPARE(read_ok(written), r);
}

void TestFr3Reader::save_writes_back_what_was_read_data() {
    QTest::addColumn<QByteArray>("element");  // one object, written as the file has it
    QTest::addColumn<bool>("fmx");
    QTest::newRow("barcode with a font but no ParentFont")
        << QByteArray("<TfrxBarCodeView Name=\"B\" Left=\"4\" Top=\"2\" Width=\"90\" Height=\"30\" BarType=\"bcCode128C\" "
                      "Font.Charset=\"1\" Font.Color=\"0\" Font.Height=\"-12\" Font.Name=\"Arial\" Font.Style=\"0\" Text=\"123\"/>")
        << false;
    QTest::newRow("memo of an FMX file without Font.Charset")
        << QByteArray("<TfrxMemoView Name=\"M\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"18\" Font.Color=\"-16777216\" "
                      "Font.Height=\"-13,3333330154419\" Font.Name=\"Arial\" Font.Style=\"0\" ParentFont=\"False\" Text=\"Tool\"/>")
        << true;
    QTest::newRow("object this program does not draw, without size")
        << QByteArray("<TfrxChartView Name=\"Chart1\" Left=\"8\" Top=\"8\" PropData=\"0A0B\"/>") << false;
}

// Saving a template read from a file writes back the attributes the file had, and no others; a
// value the user changes afterwards is written, also one the file left out.
void TestFr3Reader::save_writes_back_what_was_read() {
    // Each row is one object inside one band on one page, with IsFMXReport on the root when `fmx`
    // is set.
    QFETCH(QByteArray, element);
    QFETCH(bool, fmx);
    const QByteArray root_attributes = fmx ? "ReportOptions.IsFMXReport=\"True\"" : "";
    const QByteArray file = wrap_page("<TfrxMasterData Name=\"D\" Height=\"40\">" + element + "</TfrxMasterData>",
                                      root_attributes);
    ReportTemplate r = read_ok(file);
    // Root, then page, then band, then object: each is the last child, since each level here holds
    // one element.
    const auto object_of = [](const Fr3Element& root) { return root.children.last().children.last().children.last(); };
    const auto written_object = [&](const ReportTemplate& t) { return object_of(tree_from_template(t)); };
    Fr3Element file_root;
    QString error;
    // Parses the raw file into an element tree, giving the attributes exactly as the file has
    // them.
    QVERIFY2(parse_fr3_tree(decode_fr3_text(file), file_root, error), qPrintable(error));
    const Fr3Element original = object_of(file_root);
    QStringList before, after;
    for (const auto& a : original.attributes) before.append(a.name);
    for (const auto& a : written_object(r).attributes) after.append(a.name);
    // Sorted so that only the set of names is compared, not their order.
    before.sort(), after.sort();
    QCOMPARE(after, before);

    // Changed by the user: hidden, and (where the file's font made it its own) back on the parent's font.
    ReportObject& o = r.pages[0].bands[0].objects[0];
    // own_font holds only when the object used its own font and the file had no ParentFont: the
    // barcode row, where ParentFont must now appear though the file left it out.
    const bool own_font = !o.parent_font && !original.has_attribute(QStringLiteral("ParentFont"));
    o.visible = false;
    o.parent_font = true;
    const Fr3Element changed = written_object(r);
    // Visible was absent from every row's file and must now be written.
    QCOMPARE(changed.attribute(QStringLiteral("Visible")), QStringLiteral("False"));
    if (own_font) QCOMPARE(changed.attribute(QStringLiteral("ParentFont")), QStringLiteral("True"));
}

void TestFr3Reader::new_report_has_designer_defaults() {
    const ReportTemplate r = make_new_report();
    QCOMPARE(r.pages.size(), 1);
    const ReportPage& p = r.pages[0];
    QCOMPARE(p.paper_size, 9);
    QCOMPARE(p.paper_width, 210.0);
    QCOMPARE(p.paper_height, 297.0);
    QVERIFY(!p.landscape);
    // The four margins add up to 40 mm, as four margins of 10 mm would.
    QCOMPARE(p.left_margin + p.right_margin + p.top_margin + p.bottom_margin, 40.0);
    QCOMPARE(p.font.name, QStringLiteral("Arial"));
    // At 96 dpi a height of -13 is 13 pixels, 13 * 72 / 96 = 9.75 pt.
    QCOMPARE(p.font.height, -13.0);  // 10 pt
    const QByteArray written = write_fr3_bytes(r);
    QVERIFY(written.contains("PaperSize=\"9\""));
    QVERIFY(written.contains("LeftMargin=\"10\""));
    QCOMPARE(read_ok(written), r);
}

// Builds a model by hand with values that test writing: a text with CR LF, &, < and quotes, a left
// of 1/3 that needs every digit, and a variable name beginning with a blank.
void TestFr3Reader::edited_model_round_trips() {
    ReportTemplate r = make_new_report();
    ReportBand band = default_band(QStringLiteral("TfrxMasterData"), false);
    band.name = QStringLiteral("MasterData1");
    band.dataset_name = QStringLiteral("Tool Table");
    band.height = 22.5;
    band.width = 718.1107;
    ReportObject memo = default_object(QStringLiteral("TfrxMemoView"), false);
    memo.name = QStringLiteral("Memo1");
    memo.text = QStringLiteral("[Tool Table.\"Tool\"]\r\nline two & <three> \"quoted\"");
    memo.left = 1.0 / 3.0;
    memo.font.style = 3;
    memo.parent_font = false;
    memo.frame.typ = 15;
    // Two display formats, the second all defaults, must both come back.
    memo.formats = {DisplayFormat{DisplayKind::Numeric, QStringLiteral("%2.2n"), QStringLiteral(","), {}, {}},
                    DisplayFormat{}};
    band.objects.append(memo);
    r.pages[0].bands.append(band);
    r.variables.append({QStringLiteral(" Category"), {}, {}});
    const QByteArray written = write_fr3_bytes(r);
    // Line breaks in attribute values are written as character references, because an XML parser
    // turns literal ones into blanks.
    QVERIFY(written.contains("&#13;&#10;"));
    QCOMPARE(read_ok(written), r);
}

void TestFr3Reader::sample_templates_round_trip_data() {
    QTest::addColumn<QString>("path");
    const QDir dir(samples_dir());
    // QSKIP in a data function skips the whole test.
    if (!dir.exists()) QSKIP("the shared sample templates are not on this machine");
    // Sample files in name order, one row each.
    for (const QString& name : dir.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestFr3Reader::sample_templates_round_trip() {
    QFETCH(QString, path);
    const Fr3ReadResult first = read_fr3_file(path);
    if (!first.ok) {
        // The only failure allowed is an inherited template whose parent is missing.
        QVERIFY2(first.error.contains(QLatin1String("parent template")), qPrintable(first.error));
        return;  // an inherited template whose parent is not beside it: refused with a clear text
    }
    QVERIFY(!first.report.pages.isEmpty());
    const Fr3ReadResult second = read_fr3_bytes(write_fr3_bytes(first.report));
    QVERIFY2(second.ok, qPrintable(second.error));
    // After one round trip, both the model and the written bytes must stay the same.
    QCOMPARE(second.report, first.report);
    QCOMPARE(write_fr3_bytes(second.report), write_fr3_bytes(first.report));
}

void TestFr3Reader::inherited_template_merges_onto_parent() {
    if (!QDir(samples_dir()).exists()) QSKIP("the shared sample templates are not on this machine");
    QTemporaryDir dir;
    // The parent is copied as RelBase.fr3 beside the child, which is where read_fr3_file looks for
    // the parent template.
    QVERIFY(QFile::copy(samples_dir() + "/mukadavid_RelBase.fr3", dir.filePath("RelBase.fr3")));
    QVERIFY(QFile::copy(samples_dir() + "/mukadavid_RelClientesUF.fr3", dir.filePath("child.fr3")));
    const Fr3ReadResult r = read_fr3_file(dir.filePath("child.fr3"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.report.pages.size(), 1);
    const ReportPage& page = r.report.pages[0];
    QVERIFY(page.landscape);  // the child's change
    // Landscape A4 is 297 mm wide.
    QCOMPARE(page.paper_width, 297.0);
    QStringList bands;
    for (const auto& b : page.bands) bands.append(b.name);
    // Bands the child does not mention come from the parent.
    QVERIFY(bands.contains("ReportTitle1") && bands.contains("GroupHeader1") && bands.contains("GroupFooter2"));
    for (const auto& b : page.bands)
        if (b.name == QLatin1String("MasterData1")) {
            QCOMPARE(b.dataset_name, QStringLiteral("frxdtsClienteContrato"));
            QVERIFY(b.objects.size() >= 4);  // the child's new memos added to the parent's band
        }
    // The variable changed through InheritedName keeps its name and takes the child's value.
    bool found = false;
    for (const auto& v : r.report.variables)
        if (v.name == QLatin1String("Titulo")) found = v.value.contains(QStringLiteral("clientes por UF"));
    QVERIFY(found);
    QVERIFY(r.report.extra.size() > 0);
    // The link to the parent is used up by the merge and is not kept among the root's attributes.
    for (const auto& a : r.report.extra) QVERIFY(a.name != QLatin1String("ParentReport"));
    // The merged template must round-trip like any plain one.
    QCOMPARE(read_fr3_bytes(write_fr3_bytes(r.report)).report, r.report);
}

void TestFr3Reader::inherited_template_without_parent_is_refused() {
    QTemporaryDir dir;
    QFile child(dir.filePath("child.fr3"));
    QVERIFY(child.open(QIODevice::WriteOnly));
    // The error must name the missing parent file.
    child.write("<inherited ParentReport=\"missing.fr3\"><inherited Name=\"Page1\"/></inherited>");
    child.close();
    const Fr3ReadResult r = read_fr3_file(child.fileName());
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains("missing.fr3"), qPrintable(r.error));
    QFile self(dir.filePath("self.fr3"));
    QVERIFY(self.open(QIODevice::WriteOnly));
    // A template naming itself as its parent is refused as a loop rather than followed.
    self.write("<inherited ParentReport=\"self.fr3\"/>");
    self.close();
    const Fr3ReadResult loop = read_fr3_file(self.fileName());
    QVERIFY(!loop.ok);
    QVERIFY2(loop.error.contains("refer to each other"), qPrintable(loop.error));
}

// QTEST_GUILESS_MAIN sets up only a core application object; reading and writing templates needs
// no GUI.
QTEST_GUILESS_MAIN(TestFr3Reader)
#include "test_fr3_reader.moc"
