#include "ui/window_features.h"

#include "ui/Unit1.h"
#include "ui/window_accessibility.h"
#include "ui/window_menus.h"

void AttachWindowFeatures(TForm1& form) {
    DescribeWindowForScreenReaders(form);
    const WindowMenus menus = AddWindowMenus(form);
    // Each feature module adds its commands here, one call a module.
    (void)menus;
}
