// What template expressions read during a run: dataset fields of the current records, system
// values, report variables and aggregates over the rows printed.

#include "report/ReportRun.h"

namespace qurlex::report {

void ReportRun::warn(const QString& message) {
    // Each distinct message is kept once, in the order first seen.
    if (warned_.contains(message)) return;
    warned_.insert(message);
    warnings_.append(message);
}

const ReportDataSource* ReportRun::dataset(const QString& name) {
    // Names are trimmed and lower-cased to match the keys built in the constructor. An unknown
    // name is warned about and gives null.
    const ReportDataSource* ds = datasets_.value(name.trimmed().toLower());
    if (!ds) warn(QStringLiteral("no dataset named \"%1\"").arg(name));
    return ds;
}

std::optional<ReportValue> ReportRun::field(const QString& dataset_name, const QString& field_name) {
    const ReportDataSource* ds = dataset(dataset_name);
    // Gives nullopt for an unknown or closed dataset and for an unknown field, which is also
    // warned about. Field names compare without case.
    if (!ds || !ds->is_open()) return std::nullopt;
    bool known = false;
    for (const QString& f : ds->field_names()) known = known || f.compare(field_name, Qt::CaseInsensitive) == 0;
    if (!known) {
        warn(QStringLiteral("dataset \"%1\" has no field \"%2\"").arg(dataset_name, field_name));
        return std::nullopt;
    }
    const int record = current_record_.value(ds, 0);
    // A current record out of range, for example record 0 of an empty dataset, gives an empty
    // value instead of nullopt.
    if (record < 0 || record >= ds->record_count()) return ReportValue{};
    return ReportValue::of_text(ds->value(record, field_name));
}

std::optional<ReportValue> ReportRun::variable(const QString& raw_name) {
    const QString name = raw_name.trimmed().toLower();
    // System names are checked first, so a report variable with the same name cannot replace them.
    if (name == QLatin1String("page") || name == QLatin1String("page#")) return ReportValue::of_number(page_number_);
    if (name == QLatin1String("totalpages") || name == QLatin1String("totalpages#")) {
        // While the count is unknown, each read is counted so prepare_report can decide on a
        // second run. page_number_ acts as a floor, so page 3 shows at least 3.
        if (total_pages_ == 0) ++page_count_reads_;
        return ReportValue::of_number(std::max(total_pages_, page_number_));
    }
    if (name == QLatin1String("line")) return ReportValue::of_number(line_);
    if (name == QLatin1String("line#")) return ReportValue::of_number(line_total_);
    if (name == QLatin1String("date")) return ReportValue::of_date_time(QDateTime(options_.now.date(), QTime(0, 0)), true);
    if (name == QLatin1String("time")) return ReportValue::of_date_time(options_.now, false, true);
    if (name == QLatin1String("now")) return ReportValue::of_date_time(options_.now);
    if (name == QLatin1String("copyname#")) return ReportValue::of_text({});
    // A variable whose name starts with a space is skipped.
    for (const ReportVariable& v : report_->variables) {
        if (v.name.startsWith(QLatin1Char(' ')) || v.name.trimmed().toLower() != name) continue;
        // Reading a variable that is already being evaluated gives an empty value instead of
        // endless recursion. With A = B + 1 and B = A, reading A evaluates B, which then gets an
        // empty value for A.
        if (variables_in_use_.contains(name)) return ReportValue{};  // refers to itself
        variables_in_use_.insert(name);
        const ReportValue value = v.value.trimmed().isEmpty() ? ReportValue{} : eval(v.value, v.name);
        variables_in_use_.remove(name);
        return value;
    }
    return std::nullopt;
}

// ---- aggregates --------------------------------------------------------------------------------

void ReportRun::count_row(const DataNode& node, int record) {
    // rows_page_ is cleared in start_page, so it holds only this page's rows.
    rows_all_[node.band].append(record);
    rows_page_[node.band].append(record);
}

// Records an aggregate adds up, by where it is printed: a footer counts the rows since its data
// band began, a group footer those of its group, a page footer those of the page, anything
// else (summary, title) all rows so far.
QList<int> ReportRun::aggregate_rows(const QString& band_name, const ReportBand*& data_band) {
    const ReportBand* here = band_in_layout_;
    // The data band is the one owning the band being laid out. A band named in the call replaces
    // it when the name is found, and the data band of the row printed last is the fallback.
    data_band = here ? data_band_of_.value(here, nullptr) : nullptr;
    if (!band_name.isEmpty() && plan_) data_band = plan_->bands_by_name.value(band_name.toLower(), data_band);
    if (!data_band) data_band = current_data_band_;
    if (!data_band) return {};
    const QList<int>& all = rows_all_[data_band];
    if (!here) return all;
    switch (here->kind) {
    case BandKind::Footer: return all.mid(scope_start_.value(data_band, 0));
    case BandKind::GroupFooter: {
        const ReportBand* header = group_header_of_.value(here, nullptr);
        return all.mid(header ? group_start_.value(header, 0) : 0);
    }
    case BandKind::PageFooter:
    case BandKind::ColumnFooter: return rows_page_.value(data_band);
    default: return all;
    }
}

std::optional<ReportValue> ReportRun::aggregate(const QString& function, const ExprNode* expr, const QString& band_name,
                                                int flags) {
    const ReportBand* data_band = nullptr;
    QList<int> rows = aggregate_rows(band_name, data_band);
    // When the flag is set, every row of the data band so far is used, whatever the footer scope.
    if (data_band && (flags & 2)) rows = rows_all_.value(data_band);  // running total
    // COUNT counts rows without evaluating the expression.
    if (function == QLatin1String("COUNT")) return ReportValue::of_number(double(rows.size()));
    const ReportDataSource* ds = nullptr;
    if (data_band) rows_of(*data_band, ds);
    const int keep = ds ? current_record_.value(ds, 0) : 0;
    double sum = 0, low = 0, high = 0;
    int counted = 0;
    // The expression is evaluated once per row with that row made current, and the current record
    // is restored afterwards. Values that do not convert to numbers are skipped: for 4, "x", 10,
    // SUM gives 14, AVG 7, MIN 4 and MAX 10.
    for (const int r : rows) {
        if (ds) current_record_[ds] = r;
        bool ok = false;
        const double v = evaluate(*expr, *this).to_number(&ok);
        if (!ok) continue;
        sum += v;
        low = counted == 0 ? v : std::min(low, v);
        high = counted == 0 ? v : std::max(high, v);
        ++counted;
    }
    if (ds) current_record_[ds] = keep;
    if (function == QLatin1String("SUM")) return ReportValue::of_number(sum);
    // SUM of no values is 0; AVG, MIN and MAX of none give an empty value.
    if (counted == 0) return ReportValue{};
    if (function == QLatin1String("AVG")) return ReportValue::of_number(sum / counted);
    return ReportValue::of_number(function == QLatin1String("MIN") ? low : high);
}

// ---- texts -------------------------------------------------------------------------------------

ReportValue ReportRun::eval(const QString& expression, const QString& where) {
    // Parsed trees are cached by expression text. A parse failure throws TemplateError, naming
    // `where`.
    auto it = parsed_.constFind(expression);
    if (it == parsed_.cend()) {
        QString error;
        ExprPtr node = parse_expression(expression, error);
        if (!node)
            throw TemplateError(QStringLiteral("%1: the expression \"%2\" is not valid: %3.").arg(where, expression, error));
        it = parsed_.insert(expression, node);
    }
    return evaluate(**it, *this);
}

namespace {

bool is_page_count(const QString& expression) {
    const QString name = expression.trimmed();
    return name.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString ReportRun::expand_text(const ReportObject& o, const QString& text,
                               QList<std::pair<qsizetype, qsizetype>>* page_count) {
    // A text without brackets that uses the default delimiters needs no splitting.
    if (!text.contains(QLatin1Char('[')) && o.expression_delimiters == QLatin1String("[,]")) return text;
    // The cache key joins the text and the delimiters, so the same text with other delimiters is
    // split on its own.
    auto it = split_texts_.constFind(text + QLatin1Char('\n') + o.expression_delimiters);
    if (it == split_texts_.cend()) {
        // Delimiters are written "open,close", and an empty half falls back to a bracket; "<,>"
        // gives < and >.
        const QString open = o.expression_delimiters.section(QLatin1Char(','), 0, 0);
        const QString close = o.expression_delimiters.section(QLatin1Char(','), 1);
        it = split_texts_.insert(text + QLatin1Char('\n') + o.expression_delimiters,
                                 split_memo_text(text, open.isEmpty() ? QStringLiteral("[") : open,
                                                 close.isEmpty() ? QStringLiteral("]") : close));
    }
    QString out;
    int index = 0;
    for (const TextPart& part : *it) {
        if (!part.is_expression) {
            out += part.text;
            continue;
        }
        const ReportValue value = eval(part.text, o.name);
        // The format is the inline one if any; otherwise display_format when there is no format
        // list; otherwise formats[index], with the last format reused. With 3 formats, the fifth
        // expression uses formats[2].
        const DisplayFormat& format = part.inline_format ? *part.inline_format
                                    : o.formats.isEmpty() ? o.display_format
                                    : o.formats[std::min(index, int(o.formats.size()) - 1)];
        const QString printed = format_value(value, format, o.hide_zeros);
        // Printed as plain text, the page count can be put in later in place of the number printed now.
        if (page_count && total_pages_ == 0 && is_page_count(part.text) && format.kind == DisplayKind::Text &&
            !o.hide_zeros) {
            // The slot records where the number starts in `out` and its length, so
            // fill_in_page_count can later put the real count there.
            page_count->append({out.size(), printed.size()});
            ++page_count_slots_;
        }
        out += printed;
        ++index;
    }
    return out;
}

QString ReportRun::object_value_text(const ReportObject& o) {
    const QString ds = effective_dataset_name(o.dataset_name, o.dataset);
    const ReportValue value = field(ds, o.data_field).value_or(ReportValue{});
    return format_value(value, o.display_format, o.hide_zeros);
}

}  // namespace qurlex::report
