#include "formatwindow/HighlightLayer.h"

#include <QColor>
#include <QEvent>

#include <algorithm>
#include <cstring>

namespace qurlex {

namespace {

struct CodeColour {
    char code;
    quint32 colour;
};

constexpr CodeColour kCodes[] = {
    {'1', highlight_colour::value},     {'2', highlight_colour::green},
    {'3', highlight_colour::yellow},    {'4', highlight_colour::delimiter},
    {'5', highlight_colour::shade_second}, {'6', highlight_colour::shade_first},
};

constexpr int kStyleCount = 7;  // style 0 uncoloured, styles 1 to 6 the codes '1' to '6'

int style_of_code(char code)
{
    return code >= '1' && code <= '6' ? code - '0' : 0;
}

}  // namespace

char get_color_char(quint32 colour)
{
    for (const CodeColour& c : kCodes)
        if (c.colour == colour)
            return c.code;
    return '0';
}

quint32 color_of_code(char code)
{
    for (const CodeColour& c : kCodes)
        if (c.code == code)
            return c.colour;
    return highlight_colour::white;
}

// --- MemoText -------------------------------------------------------------------------------

QByteArrayView MemoText::line(int index) const
{
    if (index < 0 || index >= count() || !text_)
        return {};
    return QByteArrayView(text_ + starts_[size_t(index)], line_length(index));
}

int MemoText::line_at(qsizetype offset) const
{
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return int(after - starts_.begin()) - 1;
}

int MemoText::line_at(qsizetype offset, int from_line) const
{
    return int(gallop_lower_bound(starts_, size_t(from_line), offset + 1)) - 1;
}

void MemoText::scan(const char* text, qsizetype size)
{
    text_ = text;
    size_ = size;
    starts_.clear();
    ends_.clear();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < size) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            // Most bytes are not line ends: jump to the next LF and look back for a CR.
            const void* lf = std::memchr(text + i, '\n', size_t(size - i));
            const qsizetype stop = lf ? static_cast<const char*>(lf) - text : size;
            const void* cr = std::memchr(text + i, '\r', size_t(stop - i));
            i = cr ? static_cast<const char*>(cr) - text : stop;
            continue;
        }
        starts_.push_back(start);
        ends_.push_back(i);
        i += (c == '\r' && i + 1 < size && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < size) {  // a last line without a line end
        starts_.push_back(start);
        ends_.push_back(size);
    }
}

// --- HighlightCodes -------------------------------------------------------------------------

QByteArrayView HighlightCodes::entry(int line) const
{
    if (line < 0 || line >= count())
        return {};
    const qsizetype from = starts_[size_t(line)];
    return QByteArrayView(codes_.constData() + from, starts_[size_t(line) + 1] - from);
}

void HighlightCodes::reset(const MemoText& text)
{
    const int lines = text.count();
    starts_.resize(size_t(lines) + 1);
    qsizetype total = 0;
    for (int i = 0; i < lines; ++i) {
        starts_[size_t(i)] = total;
        total += text.line_length(i);
    }
    starts_[size_t(lines)] = total;
    codes_.fill('0', total);
}

void HighlightCodes::set_chars(int line, qsizetype from, qsizetype to, char code)
{
    if (line < 0 || line >= count())
        return;
    const qsizetype length = starts_[size_t(line) + 1] - starts_[size_t(line)];
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, length - 1);
    if (to < from)
        return;
    std::memset(codes_.data() + starts_[size_t(line)] + from, code, size_t(to - from + 1));
}

void HighlightCodes::set_lines(int from, int to, char code)
{
    from = std::max(from, 0);
    to = std::min(to, count() - 1);
    if (to < from)
        return;
    // The code strings of consecutive lines lie one after the other.
    const qsizetype begin = starts_[size_t(from)];
    const qsizetype end = starts_[size_t(to) + 1];
    if (end > begin)
        std::memset(codes_.data() + begin, code, size_t(end - begin));
}

// --- HighlightLayer -------------------------------------------------------------------------

namespace {
// Text versions count across layers: a new layer never repeats a version an old one gave out.
quint64 next_text_version()
{
    static quint64 last = 0;
    return ++last;
}
}  // namespace

HighlightLayer::HighlightLayer(NcMemo& memo) : memo_(memo), text_version_(next_text_version())
{
    // No lexer: the memo asks its container for styles, and this layer is the container.
    memo_.SendScintilla(QsciScintillaBase::SCI_SETLEXER, QsciScintillaBase::SCLEX_CONTAINER);
    set_up_styles();
    memo_.viewport()->installEventFilter(this);
    connect(&memo_, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                text_modified(position, type, length);
            });
    connect(&memo_, &QsciScintillaBase::SCN_STYLENEEDED, this, [this](int) { style_needed(); });
}

HighlightLayer::~HighlightLayer()
{
    if (memo_.viewport())
        memo_.viewport()->removeEventFilter(this);
}

// Styles 1 to 6 copy the memo's own text style (style 0) and take the codes' colours.
void HighlightLayer::set_up_styles()
{
    using B = QsciScintillaBase;
    char font[256] = {};
    if (memo_.SendScintilla(B::SCI_STYLEGETFONT, 0UL, static_cast<void*>(nullptr)) < long(sizeof font))
        memo_.SendScintilla(B::SCI_STYLEGETFONT, 0UL, static_cast<void*>(font));
    const long size = memo_.SendScintilla(B::SCI_STYLEGETSIZEFRACTIONAL, 0UL);
    const long weight = memo_.SendScintilla(B::SCI_STYLEGETWEIGHT, 0UL);
    const long italic = memo_.SendScintilla(B::SCI_STYLEGETITALIC, 0UL);
    const long charset = memo_.SendScintilla(B::SCI_STYLEGETCHARACTERSET, 0UL);
    const long back = memo_.SendScintilla(B::SCI_STYLEGETBACK, 0UL);
    for (int style = 1; style < kStyleCount; ++style) {
        const auto s = static_cast<unsigned long>(style);
        if (font[0])
            memo_.SendScintilla(B::SCI_STYLESETFONT, uintptr_t(s), static_cast<const char*>(font));
        memo_.SendScintilla(B::SCI_STYLESETSIZEFRACTIONAL, s, size);
        memo_.SendScintilla(B::SCI_STYLESETWEIGHT, s, weight);
        memo_.SendScintilla(B::SCI_STYLESETITALIC, s, italic);
        memo_.SendScintilla(B::SCI_STYLESETCHARACTERSET, s, charset);
        memo_.SendScintilla(B::SCI_STYLESETBACK, s, back);
        memo_.SendScintilla(B::SCI_STYLESETFORE, s, QColor::fromRgba(color_of_code(char('0' + style))));
    }
}

void HighlightLayer::InitHighLightArray()
{
    colourer_.reset();
    const MemoText& text = memo_text();
    if (laid_out_version_ != text_version_) {
        codes_.reset(text);
        coloured_.assign(size_t(codes_.count()), 0);
        laid_out_version_ = text_version_;
    }
    ++colouring_;
    coloured_count_ = 0;
    ++generation_;
    changed();
}

void HighlightLayer::set_colourer(std::unique_ptr<LineColourer> colourer)
{
    colourer_ = std::move(colourer);
    changed();
}

bool HighlightLayer::is_coloured(int line) const
{
    return line >= 0 && size_t(line) < coloured_.size() && coloured_[size_t(line)] == colouring_;
}

void HighlightLayer::colour_all()
{
    if (coloured_count_ < codes_.count())
        ensure_coloured(0, codes_.count() - 1);
}

// Lines first..last that belong to an earlier colouring are reset and coloured, a run of
// consecutive such lines at a time (so a colourer that must look back, such as the tool
// sequences, does it once per run).
void HighlightLayer::ensure_coloured(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, codes_.count() - 1);
    for (int line = first; line <= last;) {
        if (is_coloured(line)) {
            ++line;
            continue;
        }
        int end = line;
        while (end < last && !is_coloured(end + 1))
            ++end;
        colour_run(line, end);
        line = end + 1;
    }
}

void HighlightLayer::colour_run(int first, int last)
{
    codes_.set_lines(first, last, '0');
    std::fill(coloured_.begin() + first, coloured_.begin() + last + 1, colouring_);
    coloured_count_ += last - first + 1;
    mark_dirty(first, last);
    if (!colourer_)
        return;
    struct Window {
        HighlightLayer& layer;
        ~Window() { layer.in_colourer_ = false; }
    } window{*this};
    in_colourer_ = true;
    window_first_ = first;
    window_last_ = last;
    colourer_->colour_lines(first, last);
}

// Lines from..to of a write: inside a colourer run clipped to its lines; otherwise the lines
// are coloured first, so the write lands on the codes a reader would have seen. False when no
// line is left.
bool HighlightLayer::prepare_write(int& from, int& to)
{
    if (to < from)
        return false;
    if (in_colourer_) {
        from = std::max(from, window_first_);
        to = std::min(to, window_last_);
        return from <= to;
    }
    ensure_coloured(from, to);
    return true;
}

void HighlightLayer::SetHighLightArrayLines(int from, int to, quint32 colour)
{
    if (!prepare_write(from, to))
        return;
    codes_.set_lines(from, to, get_color_char(colour));
    mark_dirty(from, to);
    changed();
}

void HighlightLayer::SetHighLightArrayChar(int line, int from, int to, quint32 colour)
{
    int first = line, last = line;
    if (to < from || !prepare_write(first, last))
        return;
    codes_.set_chars(line, from, to, get_color_char(colour));
    mark_dirty(line);
    changed();
}

QByteArrayView HighlightLayer::entry(int line)
{
    ensure_coloured(line, line);
    return codes_.entry(line);
}

const HighlightCodes& HighlightLayer::FHighlightArray()
{
    colour_all();
    return codes_;
}

quint32 HighlightLayer::get_color(int index, int line)
{
    const QByteArrayView codes = entry(line);
    if (index < 0 || index >= codes.size())
        return highlight_colour::white;
    return color_of_code(codes[index]);
}

bool HighlightLayer::all_one_color(int line)
{
    return one_code(entry(line));
}

bool HighlightLayer::one_code(QByteArrayView codes)
{
    if (codes.isEmpty())
        return true;
    const char first = codes.front();
    return std::all_of(codes.begin(), codes.end(), [first](char c) { return c == first; });
}

const MemoText& HighlightLayer::memo_text()
{
    using B = QsciScintillaBase;
    // The pointer makes the memo's text contiguous; it stays valid until the text changes.
    const char* text = static_cast<const char*>(memo_.SendScintillaPtrResult(B::SCI_GETCHARACTERPOINTER));
    if (scanned_version_ != text_version_) {
        text_.scan(text, memo_.SendScintilla(B::SCI_GETLENGTH));
        scanned_version_ = text_version_;
    }
    text_.set_text(text);
    return text_;
}

// A change is dealt with when it is announced, before it is made: the memo sends the notices
// after a change only while an accessibility client listens (NcMemo).
void HighlightLayer::text_modified(int position, int type, int length)
{
    using B = QsciScintillaBase;
    if (!(type & (B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE)))
        return;
    // The colourer reads the text as it is when it runs, and codes stay with line numbers
    // while the text moves: the lines still to colour are coloured from the text the
    // preview saw, before it changes. A text replaced as a whole keeps no line to colour.
    if (colourer_) {
        if (position == 0 && length >= memo_.SendScintilla(B::SCI_GETLENGTH))
            colourer_.reset();
        else
            colour_all();
    }
    text_version_ = next_text_version();
    // Codes belong to line numbers: when lines come or go, every line below may change colour.
    // An insertion's text is not told before it is made: one of several characters may bring
    // line ends; a single line end shows in the line count when the lines are next styled.
    const auto line_of = [this](long at) {
        return int(memo_.SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at)));
    };
    const bool lines_may_move = (type & B::SC_MOD_BEFOREINSERT) ? length > 1
                                                                 : line_of(position) != line_of(position + length);
    if (lines_may_move)
        ++generation_;
    else
        mark_dirty(line_of(position));
}

// The memo asks for styles it believes missing; this layer keeps its own account of which lines
// need styles (styled before each paint), so it only moves the memo's mark to the end.
void HighlightLayer::style_needed()
{
    using B = QsciScintillaBase;
    memo_.SendScintilla(B::SCI_STARTSTYLING, static_cast<unsigned long>(memo_.SendScintilla(B::SCI_GETLENGTH)),
                        0xffL);
}

bool HighlightLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == memo_.viewport())
        style_lines_on_screen();
    return QObject::eventFilter(watched, event);
}

void HighlightLayer::style_lines_on_screen()
{
    using B = QsciScintillaBase;
    const int lines = int(memo_.SendScintilla(B::SCI_GETLINECOUNT));
    if (styled_.size() != size_t(lines)) {
        styled_.resize(size_t(lines), 0);
        ++generation_;  // lines came or went: those below moved
    }
    note_selection();
    const int first = int(memo_.SendScintilla(
        B::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(memo_.SendScintilla(B::SCI_GETFIRSTVISIBLELINE))));
    const int last = std::min(lines - 1, first + int(memo_.SendScintilla(B::SCI_LINESONSCREEN)) + 1);
    ensure_coloured(first, last);
    for (int line = std::max(first, 0); line <= last; ++line) {
        if (!is_dirty(line))
            continue;
        style_line(line);
        styled_[size_t(line)] = generation_;
    }
    style_needed();
}

void HighlightLayer::style_line(int line)
{
    using B = QsciScintillaBase;
    const auto l = static_cast<unsigned long>(line);
    const long start = memo_.SendScintilla(B::SCI_POSITIONFROMLINE, l);
    const long end = memo_.SendScintilla(B::SCI_GETLINEENDPOSITION, l);
    const long next = memo_.SendScintilla(B::SCI_POSITIONFROMLINE, l + 1);
    const long length = std::max(next, end) - start;
    if (length <= 0)
        return;
    const QByteArrayView codes = entry(line);
    const bool one_colour = one_code(codes);
    style_buffer_.assign(size_t(length), 0);
    for (long k = 0; k < end - start; ++k)
        style_buffer_[size_t(k)] = char(style_of_column(line, codes, one_colour, k));
    memo_.SendScintilla(B::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0xffL);
    memo_.SendScintilla(B::SCI_SETSTYLINGEX, uintptr_t(length), static_cast<const char*>(style_buffer_.data()));
}

int HighlightLayer::style_of_column(int line, QByteArrayView codes, bool one_colour, qsizetype column) const
{
    // The text after a selection shows the memo's font colour, as the selection itself shows
    // the memo's selection colours.
    if (line == after_selection_line_ && column >= after_selection_column_)
        return 0;
    if (one_colour)
        return codes.isEmpty() ? 0 : style_of_code(codes.front());
    return column < codes.size() ? style_of_code(codes[column]) : 0;
}

void HighlightLayer::note_selection()
{
    using B = QsciScintillaBase;
    const long start = memo_.SendScintilla(B::SCI_GETSELECTIONSTART);
    const long end = memo_.SendScintilla(B::SCI_GETSELECTIONEND);
    int line = -1;
    qsizetype column = 0;
    if (end > start) {
        line = int(memo_.SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)));
        column = end - memo_.SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        if (column == 0)  // the selection ends before the line's first character
            line = -1;
    }
    if (line == after_selection_line_ && column == after_selection_column_)
        return;
    mark_dirty(after_selection_line_);
    mark_dirty(line);
    after_selection_line_ = line;
    after_selection_column_ = column;
}

void HighlightLayer::mark_dirty(int line)
{
    if (line >= 0 && size_t(line) < styled_.size())
        styled_[size_t(line)] = 0;
}

void HighlightLayer::mark_dirty(int from, int to)
{
    from = std::max(from, 0);
    to = std::min<int>(to, int(styled_.size()) - 1);
    if (from <= to)
        std::fill(styled_.begin() + from, styled_.begin() + to + 1, 0);
}

bool HighlightLayer::is_dirty(int line) const
{
    return size_t(line) >= styled_.size() || styled_[size_t(line)] != generation_;
}

void HighlightLayer::changed()
{
    memo_.viewport()->update();
}

HighlightLayer& install_highlight_layer(NcMemo& memo)
{
    auto layer = std::make_unique<HighlightLayer>(memo);
    HighlightLayer& installed = *layer;
    memo.set_highlight_layer(std::move(layer));
    return installed;
}

}  // namespace qurlex
