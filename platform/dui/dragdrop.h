// DoDragDrop over Qt: a QDrag whose data asks the IDataObject for CF_HDROP only when the drop target
// asks for the file list (text/uri-list), so nothing is produced for a drag that is abandoned.
#pragma once

#include "platform/com/dataobject.h"

class QWidget;

// DRAGDROP_S_DROP when the target accepted a copy, DRAGDROP_S_CANCEL when the drag was abandoned.
HRESULT DoDragDrop(QWidget* source, IDataObject* data, IDropSource* dropSource, DWORD allowedEffects,
                   DWORD* effect);
