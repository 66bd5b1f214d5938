#pragma once
// Inherited templates: a root <inherited ParentReport="base.fr3"> names a parent template, whose
// content the child changes. Elements <inherited Name="X" ...> give new attribute values for the
// parent's element named X (and may hold further changes or new elements); ordinary elements add
// new ones; collection items with InheritedName change the parent's item of that name.

#include "report/Fr3Model.h"

namespace qurlex::report {

// Replaces `root` (an <inherited> root) by its parent's tree with the child's changes applied.
// The parent is looked up in `base_dir` (and may itself be inherited). False with `error` when
// the parent cannot be read or the chain of parents loops.
bool merge_inherited(Fr3Element& root, const QString& base_dir, QString& error);

}  // namespace qurlex::report
