#pragma once
// Sales pricing moved to common/documents/ so the document service can use it; this include
// stays for the files that still name the old place.
#include "common/documents/salespricing.h"
