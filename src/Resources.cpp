/*
 * Registers the embedded Qt resources on the first call.
 */
#include "Resources.h"

#include <QtGlobal>

void InitTalvexResources()
{
    static const bool registered = [] {
        // Static linking can drop the automatic registration.
        Q_INIT_RESOURCE(talvex);
        return true;
    }();
    Q_UNUSED(registered);
}
