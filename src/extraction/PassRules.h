#pragma once
// What the three passes share: the line tests, where a start or end text stands in a line, the
// value cut between them, the picture rule and the data-link copy. Internal to the passes.
//
// Cut positions are defined by the first alternative of the start and end texts. A line can pass
// its tests without that alternative standing in it as written (another alternative matched, an
// address or quoted form, a first alternative over 30 characters, which is no condition). Then:
//  - a plain alternative in single quotes cuts at the text inside the quotes, which is what find
//    looked for ("' T'" cuts at " T");
//  - otherwise a start text that does not stand in the line gives no value: the line is passed
//    over as if it had failed its tests;
//  - an end text that does not stand in the line cuts nothing: the value runs to the end of the
//    line.
// Every cut stays inside the line.

#include "extraction/RuleText.h"
#include "extraction/ScanText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qurlex {

class FormatWindowView;
class ResultDataset;
class SettingsTables;
class Table;

// The data module and the format window the run reads; DataError when they do not exist yet.
SettingsTables& run_data_module();
FormatWindowView& run_format_window();

// The three tests of a line: rejected when find of the not-contain set gives more than 0, or find
// of the contains set or of the main set (start or end text) gives less than 0.
struct LineTest {
    search_string_type main;
    search_string_type contains;
    search_string_type not_contain;

    bool passes(QByteArrayView line) const
    {
        return find(not_contain, line) <= 0 && find(contains, line) >= 0 && find(main, line) >= 0;
    }
    // The lines that can pass: the cheaper of the main and contains sets' filters.
    LineFilter filter(const ByteFrequency& freq) const;
};

// A place in a line: 0-based position and length of the text found there; pos -1: not found.
struct Standing {
    qsizetype pos = -1;
    qsizetype size = 0;
    bool found() const { return pos >= 0; }
};

// The first alternative of a start or end text, as the cut reads it.
class CutText {
public:
    CutText() = default;
    explicit CutText(QByteArrayView alternative);
    bool empty() const { return written_.isEmpty(); }
    qsizetype size() const { return written_.size(); }
    // Its first occurrence as written; failing that, for a quoted plain alternative, the first
    // occurrence of the text inside the quotes.
    Standing in(QByteArrayView line) const;
    // What a line must hold for it to stand there.
    QByteArrayView needed() const { return inner_.isEmpty() ? QByteArrayView(written_) : inner_; }

private:
    QByteArray written_;
    QByteArray inner_;
};

// The value between a start text standing at b and an end text standing at e (not found: the
// value runs to the end of the line): from b up to e, empty when e is not after b; without
// include_begin the start text's length is dropped from its front; with include_end the end text
// found is appended. A view into line.
QByteArrayView cut_between(QByteArrayView line, Standing b, Standing e, bool include_begin,
                           bool include_end);

// Single and list items: a line's value, or false when the start text does not stand in it.
struct ValueRule {
    CutText begin;
    CutText end;
    bool include_begin = false;
    bool include_end = false;

    bool value(QByteArrayView line, QByteArrayView& out) const;
};

// A line that names a picture: it holds "(PIC ".
bool is_picture_line(QByteArrayView line);

// The picture rule: the value trimmed of blanks and control characters; an empty value stays
// empty. A "\" is read as "/"; a value not starting with "/" gets `folder` (the format window's
// DefaultPicturePath, normally ending with "/") put in front as it is. With add_png, a value
// with no "." after its last "/" gets ".png".
QString picture_value(const QString& value, const QString& folder, bool add_png);

// Values joined with CR LF, as bytes of the run's NC text, turned into text.
QString decode_values(QByteArrayView joined, NcEncoding encoding);

// Runs the data link of `item` with `value` and copies every column of its first result row
// into the field of the same name of the table's current record. A failed link, or one without
// rows, copies nothing. An unknown column throws DataError.
void copy_data_link(ResultDataset& table, const QString& item, const QString& dsn, const QString& sql,
                    const QString& value);

// The tool pass over a run's text (ToolPass.cpp).
void set_tool_items_data(const RunText& text);

// Text, Boolean of the settings table's current row by column name.
QString column_text(const Table& table, QLatin1StringView column);
bool column_flag(const Table& table, QLatin1StringView column);
// A rule column split into alternatives, as bytes of the run's NC text encoding.
search_string_type column_rule(const Table& table, QLatin1StringView column, NcEncoding encoding);

}  // namespace qurlex
