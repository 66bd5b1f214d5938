/*
 * Builds the import plan for an exchange document without touching the database. plan_import walks
 * the tool, single and list kinds in that order, reading at most min(Count, 16) entries of each.
 * An entry is refused, with a note, for a missing section, a NUL in any value, an empty field
 * name, a stored ReportField that disagrees, or a name or field already kept. A kept entry gets
 * its SeqOrder slot, or the first free slot with a note when that slot is out of range or taken.
 */
#include "store/ImportCheck.h"

#include "store/ExchangeFile.h"
#include "store/FormatList.h"
#include "store/IniFile.h"
#include "store/IniKeys.h"
#include "store/QurLexTypes.h"

#include <algorithm>

namespace qurlex {

namespace {

struct KindNames {
    ItemKind kind;
    QLatin1StringView count_section;
    const char* word;  // how a message names an entry of the kind
};

// The order of this array sets the order of the notes: tool entries first, then single, then list.
constexpr KindNames kKindNames[] = {
    {ItemKind::Tool, ini::kToolCount, "Tool item"},
    {ItemKind::Single, ini::kSingleCount, "Single item"},
    {ItemKind::List, ini::kListCount, "List item"},
};

// An entry that is kept so far: what later entries of its kind are compared with.
struct Taken {
    QString name;
    QString field;
    QString label;
};

QString label_of(const KindNames& kind, int entry, const QString& name)
{
    return QStringLiteral("%1 %2 \"%3\"").arg(QLatin1String(kind.word)).arg(entry).arg(name);
}

// Why the entry cannot be kept, or empty.
QString refusal(const IniFile& doc, const QString& section, const QString& name, const QString& field,
                const std::vector<Taken>& taken)
{
    // Checks run in this order and only the first failing reason is reported.
    if (!doc.SectionExists(section))
        return QStringLiteral("its section [%1] is missing").arg(section);
    for (const QString& key : doc.ReadSection(section))
        if (holds_nul(doc.ReadString(section, key, QString())))
            return QStringLiteral("its %1 holds a NUL character").arg(key);
    if (field.isEmpty())
        return QStringLiteral("it has no name");
    // A missing ReportField is accepted; only a non-empty one that differs exactly from
    // make_field(name) refuses the entry.
    const QString stored = doc.ReadString(section, ini::kReportField, QString());
    if (!stored.isEmpty() && stored != field)
        return QStringLiteral("its field name %1 does not follow from its name (that gives %2)").arg(stored, field);
    // Both comparisons ignore case, so "Drill 1" (field Drill_1) after "drill_1" is refused.
    for (const Taken& t : taken)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0 || t.field.compare(field, Qt::CaseInsensitive) == 0)
            return QStringLiteral("it has the same field name as %1").arg(t.label);
    return QString();
}

// Returns 0 only when all 16 slots are planned, which cannot happen here: at most 15 entries are
// kept before the current one.
int first_free_slot(const std::vector<PlannedItem>& planned)
{
    for (int slot = 1; slot <= kSlotCount; ++slot)
        if (std::none_of(planned.begin(), planned.end(), [slot](const PlannedItem& p) { return p.slot == slot; }))
            return slot;
    return 0;
}

void plan_kind(const IniFile& doc, const KindNames& kind, ImportPlan& plan)
{
    std::vector<PlannedItem>& planned = plan.items[int(kind.kind) - 1];
    std::vector<Taken> taken;
    // A missing or non-numeric Count reads as 0; for example, Count 20 reads entries 1 to 16 and
    // Count -2 reads none.
    const int count = std::clamp(doc.ReadInteger(kind.count_section, ini::kCount, 0), 0, kSlotCount);
    for (int entry = 1; entry <= count; ++entry) {
        const QString section = entry_section(kind.kind, entry);
        const QString name = doc.ReadString(section, ini::kDescription, QString());
        const QString field = make_field(name);
        const QString label = label_of(kind, entry, name);
        if (const QString why = refusal(doc, section, name, field, taken); !why.isEmpty()) {
            plan.notes << QStringLiteral("%1 was not imported: %2.").arg(label, why);
            continue;
        }
        // A missing SeqOrder reads as 0, so the entry is moved and its note says slot 0.
        int slot = doc.ReadInteger(section, ini::kSeqOrder, 0);
        const bool taken_slot = std::any_of(planned.begin(), planned.end(),
                                            [slot](const PlannedItem& p) { return p.slot == slot; });
        if (slot < 1 || slot > kSlotCount || taken_slot) {
            const int free = first_free_slot(planned);
            plan.notes << QStringLiteral("%1 was put in slot %2: slot %3 %4.")
                              .arg(label)
                              .arg(free)
                              .arg(slot)
                              .arg(taken_slot ? QStringLiteral("holds another item of the file")
                                              : QStringLiteral("is outside 1 to 16"));
            slot = free;
        }
        planned.push_back({entry, slot});
        // Only kept entries are added here, so a refused entry never blocks a later one.
        taken.push_back({name, field, label});
    }
}

}  // namespace

bool holds_nul(const QString& text)
{
    return text.contains(QChar(0));
}

ImportPlan plan_import(const IniFile& document)
{
    ImportPlan plan;
    for (const KindNames& kind : kKindNames)
        plan_kind(document, kind, plan);
    return plan;
}

}  // namespace qurlex
