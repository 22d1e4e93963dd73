#pragma once

#include <QString>

class frmInfoBox;

// Saves the open box's text through its Save As dialog, typing Name into the dialog and
// confirming it as the user does (an empty name cancels the dialog).
void SaveInfoBoxAs(frmInfoBox* box, const QString& name);
