// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/huge_pages.h"
#include "ui/application.h"

// Passes argv to the huge-page startup first, then returns whatever the application run returns.
int main(int argc, char** argv) {
    tarnwick::startWithHugePages(argv);
    return tarnwick::runApplication(argc, argv);
}
