#pragma once
// The NC text of one extraction run, held whole, and the search that lets the passes skip the
// lines a rule cannot match.
//
// The single and list passes rewind the NC text once per item; stepping through every line of a
// large program that often costs far more than reading it. So a run holds the text as one block
// of bytes (the lines the NC source gives, each ended by LF) and every rule becomes a LineFilter:
// a few texts of which a line must hold at least one to pass the rule. The passes search the
// block for those texts with memchr and test only the lines that hold one, with the real rule
// (find); every other line would have been rejected by it anyway, so the results are those of a
// line-by-line scan.

#include "extraction/RuleText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <initializer_list>
#include <vector>

namespace qurlex {

// One line of a RunText: bytes [begin, end); end is the offset of its LF, or the text's size.
struct TextLine {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The run's NC text: lines separated (and ended) by LF, no line holding an LF.
class RunText {
public:
    // A file's bytes, read by the NC source's rules: every CR is dropped, a last line without LF is
    // still a line, a file ending with a line end has no empty line after it.
    void assign_file_bytes(QByteArray bytes);
    // Lines as they stand (the memo's): each is appended with an LF after it.
    void append_line(QByteArrayView line) { bytes_.append(line).append('\n'); }
    void clear() { bytes_ = QByteArray(); }

    QByteArrayView bytes() const { return bytes_; }
    qsizetype size() const { return bytes_.size(); }
    // The line that holds offset `at`, searching back no further than `from` (a line start <= at).
    // An `at` on an LF gives the line that LF ends.
    TextLine line_at(qsizetype from, qsizetype at) const;
    QByteArrayView view(TextLine line) const
    {
        return QByteArrayView(bytes_.constData() + line.begin, line.end - line.begin);
    }

private:
    QByteArray bytes_;
};

// How often each byte occurs in a sample of a text: tells which byte of a searched text is the
// rarest, and which of several filters is the cheapest to search.
class ByteFrequency {
public:
    explicit ByteFrequency(QByteArrayView text);
    double of(char c) const { return counts_[quint8(c)] + 1.0; }

private:
    std::array<double, 256> counts_{};
};

// The lines that can pass a rule: every line, no line, or the lines holding at least one of up
// to five texts. A filter never rejects a line the rule would pass; the caller still tests the
// line with the rule itself. It remembers where each text was found last, so a pass that only
// moves forward searches every byte of the text at most once per filter.
class LineFilter {
public:
    static LineFilter every_line();
    static LineFilter no_line();
    // Lines that can give find(set) >= 0: for each alternative, the text that find looks for
    // (the address letter of an address alternative, the first character of a pattern, the text
    // inside the quotes of a plain one). A set that is no condition passes every line.
    static LineFilter of_set(const search_string_type& set);
    // Lines that hold `text`; no line when it is empty.
    static LineFilter holding(QByteArrayView text);
    // The filter expected to be cheapest to search; all of them must be necessary conditions of
    // the same rule. Tunes the result to the frequencies.
    static LineFilter cheapest(std::initializer_list<LineFilter> filters, const ByteFrequency& freq);

    bool every() const { return mode_ == Mode::every; }
    bool none() const { return mode_ == Mode::none; }

    // Searches each text by its rarest byte.
    void tune(const ByteFrequency& freq);
    // The expected number of hits per sampled byte, roughly: what searching costs.
    double cost(const ByteFrequency& freq) const;

    // The first offset >= from where one of the texts starts; text.size() when there is none.
    // every(): from; none(): text.size(). Offsets asked must not go back before an earlier answer
    // beyond the position it was asked for (the passes only move forward).
    qsizetype next(QByteArrayView text, qsizetype from);
    // True when the line may pass (a text starts inside it).
    bool hits(QByteArrayView text, TextLine line);

private:
    enum class Mode { every, none, texts };
    struct Needle {
        QByteArray text;
        qsizetype probe = 0;         // offset of the byte memchr looks for
        qsizetype asked = -1;        // the offset the cached answer was searched from
        qsizetype found = 0;         // first start >= asked, or the text's size when none
    };
    static qsizetype search(const Needle& needle, QByteArrayView text, qsizetype from);
    qsizetype next_of(Needle& needle, QByteArrayView text, qsizetype from);
    void add(QByteArrayView text);

    Mode mode_ = Mode::every;
    std::vector<Needle> needles_;
};

// ---- The run's text --------------------------------------------------------------------------

// Opens the NC source of a run. The memo source goes through assign_nc_file (its message and
// result 9 for an empty memo) and its lines are copied. A file is read here straight into the
// run's text, so a large program is held once: "Can't Open File" with the name as detail and
// the system's error code when it cannot be read. 0 when the text is ready.
int open_run_text(const QString& file_name);
// Releases the run's text and closes the NC source (close_nc_file: after the memo source,
// editor_is_source is false again).
void close_run_text();
// True while open_run_text's text is held.
bool run_text_open();
// The text the passes scan. When no run text is open, the NC source opened by assign_nc_file is
// copied line by line into `scratch` (one rewind) and that copy is given.
const RunText& run_text_or_source(RunText& scratch);

}  // namespace qurlex
