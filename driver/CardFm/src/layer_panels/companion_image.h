// Images that a companion program attaches to a document through the printer data: under the
// key "CE_Data\<document name>", one value per page and layer ("3_H_1": page 3, layer H) holding
// the path of the layer's image file.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include <string>

#include "job/job_record.h"

// The image of layer kLayerH..kLayerF on the job's current page, read through the job's printer
// handle. false when the document has none.
bool FindCompanionImage(const CRibbon& job, int layer, WideString& path);
