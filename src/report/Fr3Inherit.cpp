/*
 * Resolves an inherited report template into a complete tree by loading its parent file and
 * applying the child's changes over it. merge_inherited starts an empty chain of visited parent
 * paths and hands off to merge_level. merge_level reads the parent through the input file check
 * and resolves that parent first if it is itself inherited. It then applies the child's root
 * attributes and children to the result. merge_child decides where each child element lands: an
 * <inherited> element edits the same-named parent element in place, collection tags merge item by
 * item, Formats and same-named elements are replaced whole, and anything else is appended.
 */
#include "report/Fr3Inherit.h"

#include "files/FileCheck.h"

#include "report/Fr3Reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qurlex::report {

namespace {

// Counts parent files already entered in the chain; once 8 are recorded, the next lookup fails
// with the loop error even when no path repeats.
constexpr int max_parent_depth = 8;

const QString inherited_tag = QStringLiteral("inherited");

// Copies every attribute of changes onto target except the names in skip; set_attribute overwrites
// an existing value in place and appends new names after the existing ones.
void override_attributes(Fr3Element& target, const Fr3Element& changes, const QStringList& skip) {
    for (const auto& a : changes.attributes)
        if (!skip.contains(a.name)) target.set_attribute(a.name, a.value);
}

// Element named `name` among `e`'s children, then anywhere below (names are unique in a report).
Fr3Element* find_named(Fr3Element& e, const QString& name) {
    for (auto& c : e.children)
        if (c.attribute(QStringLiteral("Name")) == name) return &c;
    // A direct child is preferred over a deeper element of the same name; otherwise the first
    // deeper match in child order is returned.
    for (auto& c : e.children)
        if (Fr3Element* found = find_named(c, name)) return found;
    return nullptr;
}

Fr3Element* find_tag(Fr3Element& e, const QString& tag) {
    for (auto& c : e.children)
        if (c.tag == tag) return &c;
    return nullptr;
}

// Collection items: InheritedName changes the parent's item of that Name; other items are added.
void merge_collection(Fr3Element& target, const Fr3Element& changes) {
    for (const auto& item : changes.children) {
        const QString inherited_name = item.attribute(QStringLiteral("InheritedName"));
        Fr3Element* existing = nullptr;
        // Items are matched by InheritedName when present, else by their own Name; when several
        // parent items share the key the last one is picked, because the loop does not stop at the
        // first.
        const QString key = inherited_name.isEmpty() ? item.attribute(QStringLiteral("Name")) : inherited_name;
        // An item with neither name never matches and is always appended.
        if (!key.isEmpty())
            for (auto& c : target.children)
                if (c.attribute(QStringLiteral("Name")) == key) existing = &c;
        // InheritedName is skipped so the lookup key itself is not copied onto the parent's item.
        if (existing) override_attributes(*existing, item, {QStringLiteral("InheritedName")});
        else target.children.append(item);
    }
}

void merge_children(Fr3Element& target, const Fr3Element& changes);

void merge_child(Fr3Element& target, const Fr3Element& change) {
    static const QStringList collections{QStringLiteral("Datasets"), QStringLiteral("Variables"),
                                         QStringLiteral("Styles")};
    if (change.tag == inherited_tag) {
        Fr3Element* existing = find_named(target, change.attribute(QStringLiteral("Name")));
        if (!existing) return;  // the parent no longer has it: nothing to change
        override_attributes(*existing, change, {});
        // Nested changes apply relative to the matched element, so a nested <inherited> is
        // searched only below it.
        merge_children(*existing, change);
        return;
    }
    // A collection with no counterpart in the parent falls through to the append at the end.
    if (collections.contains(change.tag)) {
        if (Fr3Element* existing = find_tag(target, change.tag)) {
            merge_collection(*existing, change);
            return;
        }
    } else if (change.tag == QLatin1String("Formats")) {
        if (Fr3Element* existing = find_tag(target, change.tag)) {
            *existing = change;
            return;
        }
    } else if (Fr3Element* existing = find_named(target, change.attribute(QStringLiteral("Name")));
               existing && !change.attribute(QStringLiteral("Name")).isEmpty()) {
        *existing = change;
        return;
    }
    target.children.append(change);
}

void merge_children(Fr3Element& target, const Fr3Element& changes) {
    for (const auto& c : changes.children) merge_child(target, c);
}

// Through the file check: a parent named by a template from outside may be /dev/zero or a FIFO.
bool load_parent(const QString& path, Fr3Element& parent, QString& error) {
    QByteArray bytes;
    QString problem;
    if (!read_input_file(path, InputKind::ParentTemplate, bytes, problem)) {
        error = QStringLiteral("The parent template of this inherited template cannot be opened. ") + problem;
        return false;
    }
    return parse_fr3_tree(decode_fr3_text(bytes), parent, error);
}

bool merge_level(Fr3Element& root, const QString& base_dir, QStringList& chain, QString& error) {
    const QString parent_name = root.attribute(QStringLiteral("ParentReport"));
    if (parent_name.isEmpty()) {
        error = QStringLiteral("The inherited template names no parent template.");
        return false;
    }
    // Backslashes become slashes and the name resolves against base_dir: base_dir /r with
    // ParentReport sub\base.fr3 gives /r/sub/base.fr3, and that file's own parent is then looked
    // up under /r/sub.
    const QString path = QFileInfo(QDir(base_dir), QString(parent_name).replace(QLatin1Char('\\'), QLatin1Char('/')))
                             .absoluteFilePath();
    // One error text covers both a repeated path and the depth limit; only an empty base_dir gets
    // the lookup message.
    if (base_dir.isEmpty() || chain.contains(path) || chain.size() >= max_parent_depth) {
        error = base_dir.isEmpty()
                    ? QStringLiteral("The parent template %1 cannot be looked up.").arg(parent_name)
                    : QStringLiteral("The parent templates of this template refer to each other (%1).").arg(path);
        return false;
    }
    // The path is recorded before recursing, so a parent that names itself or an ancestor is
    // caught at the next level.
    chain.append(path);
    Fr3Element parent;
    if (!load_parent(path, parent, error)) return false;
    // The parent is resolved first, so the child's changes land on the fully merged ancestor tree.
    if (parent.tag == inherited_tag && !merge_level(parent, QFileInfo(path).absolutePath(), chain, error))
        return false;
    // ParentReport is not copied, so together with the tag change below the result no longer reads
    // as an inherited template.
    override_attributes(parent, root, {QStringLiteral("ParentReport")});
    merge_children(parent, root);
    parent.tag = QStringLiteral("TfrxReport");
    root = parent;
    return true;
}

}  // namespace

bool merge_inherited(Fr3Element& root, const QString& base_dir, QString& error) {
    QStringList chain;
    return merge_level(root, base_dir, chain, error);
}

}  // namespace qurlex::report
