// Scenes of pelk-screenshot that end in a modal box or picker of the program: the scene is played
// with the real windows, and once the box or picker is up the whole screen is grabbed (so that,
// under an X server with a window manager, the frame the manager draws is in the picture) and
// the box is dismissed.
#pragma once

#include <QString>
#include <QStringList>

// SCENE and its arguments, the last being the output PNG. 0 when saved, 1 when not, 2 for an
// unknown scene or a wrong number of arguments.
int CaptureModalScene(const QString& scene, const QStringList& arguments);
