#pragma once
// The program's images and icon, compiled into its library: registered once,
// by whichever window needs them first.

void InitTalvexResources();
