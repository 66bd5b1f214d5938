#pragma once
// The NC text of one extraction run, seen whole, and the search that lets the passes skip the
// lines a rule cannot match.
//
// The single and list passes rewind the NC text once per item; stepping through every line of a
// large program that often costs far more than reading it. So the passes scan the text as one
// block of bytes, the lines the NC source gives each ended by LF: a file's text where the NC
// source holds it (not copied), the memo's lines copied once. Every rule becomes a LineFilter:
// a few texts of which a line must hold at least one to pass the rule. The passes search the
// block for those texts with memchr and test only the lines that hold one, with the real rule
// (find); every other line would have been rejected by it anyway, so the results are those of a
// line-by-line scan. Where the texts of all the run's rules were listed in one scan
// (CandidateIndex, list_candidates; for a large file while it was read, open_run_text), a filter
// steps through the listed lines instead.

#include "extraction/CandidateScan.h"
#include "extraction/RuleText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace qurlex {

class ByteFrequency;

// One line of a RunText: bytes [begin, end); end is the offset of its LF, or the text's size.
struct TextLine {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The run's NC text: lines separated by LF, each but perhaps the last ended by one, no line
// holding an LF.
class RunText {
public:
    // The text is `bytes`, in the form above, not copied (the NC source's file text,
    // nc_source_bytes): they must stay valid and unchanged while this text is used.
    void refer_to(QByteArrayView bytes)
    {
        bytes_ = QByteArray::fromRawData(bytes.data(), bytes.size());
        changed();
    }
    // Lines as they stand (the memo's): each is appended with an LF after it, to a copy of its own.
    void append_line(QByteArrayView line)
    {
        bytes_.append(line).append('\n');
        encoding_.reset();
        frequency_.reset();
    }
    void clear()
    {
        bytes_ = QByteArray();
        changed();
    }
    // Lists the lines of the texts the run's rules filter on (CandidateIndex) in one scan of
    // the text, when the text is one to list (candidate_scan_for); filters tuned to this text
    // afterwards use the lists. Call it once the text is complete. The rules' texts must not
    // depend on the text's encoding when it has not been asked for yet: it may be decided by
    // this scan.
    void list_candidates(const std::vector<NeedleChoice>& rules);
    // The lists, or nullptr when there are none.
    const CandidateIndex* index() const { return index_.get(); }
    // The byte frequencies of the text and its lists (ByteFrequency(*this)), worked out once when
    // first asked and kept while the text and its lists stay as they are: the passes share them.
    const ByteFrequency& frequency() const;

    QByteArrayView bytes() const { return bytes_; }
    qsizetype size() const { return bytes_.size(); }
    // How the text's bytes read as characters (decided from the whole text, once, when first
    // asked): the encoding its rules are matched in and its values are read with.
    NcEncoding encoding() const
    {
        if (!encoding_)
            encoding_ = nc_encoding_of(bytes_);
        return *encoding_;
    }
    // The line that holds offset `at`, searching back no further than `from` (a line start <= at).
    // An `at` on an LF gives the line that LF ends.
    TextLine line_at(qsizetype from, qsizetype at) const;
    QByteArrayView view(TextLine line) const
    {
        return QByteArrayView(bytes_.constData() + line.begin, line.end - line.begin);
    }

private:
    void changed()
    {
        encoding_.reset();
        index_.reset();
        frequency_.reset();
    }

    QByteArray bytes_;
    mutable std::optional<NcEncoding> encoding_;
    std::shared_ptr<const CandidateIndex> index_;
    mutable std::shared_ptr<const ByteFrequency> frequency_;
};

// How often each byte occurs in a sample of a text: tells which byte of a searched text is the
// rarest, and which of several filters is the cheapest to search.
// It also carries the run's listed lines, when there are some, and the share of the text it
// sampled, so a listed text's line count compares with the byte counts.
class ByteFrequency {
public:
    explicit ByteFrequency(QByteArrayView text);
    explicit ByteFrequency(const RunText& text);
    double of(char c) const { return counts_[quint8(c)] + 1.0; }
    const CandidateIndex* index() const { return index_; }
    double sampled_share() const { return share_; }

private:
    std::array<double, 256> counts_{};
    const CandidateIndex* index_ = nullptr;
    double share_ = 1.0;
};

// The lines that can pass a rule: every line, no line, or the lines holding at least one of up
// to five texts. A filter never rejects a line the rule would pass; the caller still tests the
// line with the rule itself. It remembers where each text was found last, so a pass that only
// moves forward searches every byte of the text at most once per filter.
class LineFilter {
public:
    static LineFilter every_line();
    static LineFilter no_line();
    // Lines that can give find(set) >= 0: those holding the text find looks for in one of the
    // alternatives (search_string_type::searched_text). A set that is no condition passes every
    // line.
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
    // every(): from; none(): text.size(). For a listed text (ByteFrequency::index) the answer is
    // the start of the first line from `from` on that holds it, or, when `from` is inside a line
    // that holds it from `from` on, its place there: an offset >= from in the first line where
    // a text stands at or after from, which is what the passes ask for. Offsets asked must not
    // go back before an earlier answer beyond the position it was asked for (the passes only
    // move forward).
    qsizetype next(QByteArrayView text, qsizetype from)
    {
        // The passes' usual question, inline: the next listed line from a line start onward.
        if (listed_ && asked_ >= 0 && from >= asked_ && from <= text.size()
            && (from == 0 || text[from - 1] == '\n')) {
            const std::vector<qsizetype>& lines = *listed_;
            asked_ = from;
            if (cursor_ < lines.size() && lines[cursor_] < from) {
                do
                    ++cursor_;
                while (cursor_ < lines.size() && lines[cursor_] < from);
                // Listed lines lie far apart in a large text: fetch one a few ahead into the
                // cache while the pass works on this one.
                if (cursor_ + prefetch_ahead < lines.size()) {
                    const char* line = text.data() + lines[cursor_ + prefetch_ahead];
                    __builtin_prefetch(line - 1);
                    __builtin_prefetch(line + 63);
                }
            }
            return cursor_ < lines.size() ? lines[cursor_] : text.size();
        }
        return next_in_general(text, from);
    }
    // True when the line may pass (a text starts inside it).
    bool hits(QByteArrayView text, TextLine line)
    {
        if (mode_ != Mode::texts)
            return mode_ == Mode::every;
        return next(text, line.begin) < line.end;
    }

private:
    enum class Mode { every, none, texts };
    static constexpr size_t prefetch_ahead = 8;
    struct Needle {
        QByteArray text;
        qsizetype probe = 0;         // offset of the byte memchr looks for
        qsizetype asked = -1;        // the offset the cached answer was searched from
        qsizetype found = 0;         // first start >= asked, or the text's size when none
        const std::vector<qsizetype>* lines = nullptr;  // listed: the starts of its lines
        size_t cursor = 0;           // listed: the first line start >= asked
    };
    static qsizetype search(const Needle& needle, QByteArrayView text, qsizetype from);
    static qsizetype listed_next(Needle& needle, QByteArrayView text, qsizetype from);
    qsizetype next_in_general(QByteArrayView text, qsizetype from);
    // Every text listed: one cursor over the union of their lines.
    qsizetype all_listed_next(QByteArrayView text, qsizetype from);
    // `from` inside a line: where one of the texts stands from there to the line's end, else -1.
    qsizetype in_rest_of_line(QByteArrayView text, qsizetype from) const;
    qsizetype next_of(Needle& needle, QByteArrayView text, qsizetype from);
    void add(QByteArrayView text);

    Mode mode_ = Mode::every;
    std::vector<Needle> needles_;
    // When every text is listed: the starts of the lines holding one of them (one text's list
    // in the index, or the union of several, held here), and a cursor as in Needle.
    const std::vector<qsizetype>* listed_ = nullptr;
    std::shared_ptr<const std::vector<qsizetype>> union_;
    size_t cursor_ = 0;
    qsizetype asked_ = -1;
};

// ---- The run's text --------------------------------------------------------------------------

// Opens the NC source of a run with assign_nc_file: its messages ("Can't Open File" with the name
// as detail, "Need File Loaded into Editor") and its result, 0 when the source is open.
// With rules (the run's rules, the same in either encoding), a file's lines holding their texts
// are listed while it is read (StreamedIndex), and the run's text takes those lists in
// RunText::list_candidates when it is the file's text as read.
int open_run_text(const QString& file_name, const std::vector<NeedleChoice>* rules = nullptr);
// Closes the source open_run_text opened (close_nc_file: after the memo source, editor_is_source
// is false again).
void close_run_text();
// The lists made while the run's file was read (open_run_text with rules), when `text` is that
// file's text as read and the rules are the same; nullptr otherwise. Given once.
std::shared_ptr<const CandidateIndex> listed_while_read(QByteArrayView text, const std::vector<NeedleChoice>& rules);
// True between an open_run_text that gave 0 and close_run_text.
bool run_text_open();
// The open NC source's text, in `text`, for the passes: a file's text where the source holds it
// (nc_source_bytes, no copy; valid until the source is closed); the memo's lines copied from its
// first (the source is rewound and read to its end). Returns text.
const RunText& scan_text(RunText& text);

}  // namespace qurlex
