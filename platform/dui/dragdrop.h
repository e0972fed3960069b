// DoDragDrop over Qt: a QDrag whose data asks the IDataObject for CF_HDROP only when the drop target
// asks for the file list (text/uri-list), so nothing is produced for a drag that is abandoned.
#pragma once

#include "platform/com/dataobject.h"

class QWidget;

// The drop source decides as the drag goes: QueryContinueDrag is asked about each mouse move, button
// release and key (Escape included), and its answer is followed: S_OK goes on (even past a release or
// Escape), DRAGDROP_S_DROP drops where the pointer is, DRAGDROP_S_CANCEL ends the drag with no drop.
// GiveFeedback is told when the drag starts and whenever the effect of a drop changes (copy or none);
// the toolkit draws its own cursors whatever it answers.
// As on Windows, the call returns when the target is done with the drop: on X11 the drop is sent
// before the target asks for the file list, so the call runs the window's events until the target
// says it finished (or has neither asked nor answered for a long while).
// DRAGDROP_S_DROP when the target accepted a copy, DRAGDROP_S_CANCEL when the drag was abandoned or
// the target ended the drop without taking the data (for example after it gave up waiting for it).
HRESULT DoDragDrop(QWidget* source, IDataObject* data, IDropSource* dropSource, DWORD allowedEffects,
                   DWORD* effect);
