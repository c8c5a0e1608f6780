// The old names of the shared temporary folder, kept for the stepper's test
// until it includes tests/support/tempfolder.h itself.
#pragma once

#include "tests/support/tempfolder.h"

namespace casestest {

using testsupport::put;
using testsupport::slurp;
using testsupport::TempFolderTest;

}  // namespace casestest
