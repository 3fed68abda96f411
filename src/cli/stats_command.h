#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "regional/regional_settings.h"

namespace quorvel {

// quorvel-cli stats: reads one recording (its part files put in part-number order) and
// prints its span and the figures of each value column in the user's number form:
//   records=N skipped=N
//   from=<date> <time> to=<date> <time>
//   in1 count=N min=X max=X mean=X std=X [nonfinite=N]
// min and max with the file's decimals, mean and std (sample) with six.
int RunStats(const std::vector<std::string>& files, std::ostream& out, std::ostream& err,
             const RegionalSettings& regional);

}  // namespace quorvel
