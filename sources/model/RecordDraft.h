#pragma once

#include "model/TDataValues.h"

#include <QString>

// A record as the user describes it in the add dialog, before the server holds it: kept so that a refused add
// or a duplicate can be shown in the dialog again without typing it anew.
struct RecordDraft {
    QString host;  // relative to the zone ("@" for the apex), or absolute with its final dot
    QString type;
    TDataValues values;
};
