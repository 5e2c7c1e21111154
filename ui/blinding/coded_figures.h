#pragma once

#include <string>
#include <vector>

#include "ui/balance/kept_run.h"

// The run as the figures view shows it when blinded: its groups in the order
// of their codes and named by them, so that neither a caption nor a place
// tells a group's number. The neighbouring deviations are left out, as
// their chain would give the groups' order away; the largest differences
// name the codes. Only the view's copy: the record stays as made.
KeptRun CodedRun(const KeptRun& run, const std::vector<std::string>& codeOfGroup);
