#include "ui/window_features.h"

#include "ui/Unit1.h"
#include "ui/balance_feature.h"
#include "ui/grid_context_menu.h"
#include "ui/window_menus.h"

void AttachWindowFeatures(TForm1& form) {
    const WindowMenus menus = AddWindowMenus(form);
    // Each feature module adds its commands here, one call a module.
    AttachBalanceFeature(form, menus, *GridContextMenu(*form.StringGrid2));
}
