// The printer every print, preview and print-setup command of the program
// uses, so that the choice made in "Configuration de l'impression..." holds
// for the next print of any search window.
#pragma once

class QPrinter;

QPrinter& ApplicationPrinter();
