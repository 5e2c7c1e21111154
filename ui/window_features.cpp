#include "ui/window_features.h"

#include "ui/Unit1.h"
#include "ui/roster_commands.h"
#include "ui/window_menus.h"

void AttachWindowFeatures(TForm1& form) {
    const WindowMenus menus = AddWindowMenus(form);
    // Each feature module adds its commands here, one call a module.
    AddRosterCommands(form, menus);
    // Last, so that it stays the file menu's last item.
    AddExitCommand(form, menus);
}
