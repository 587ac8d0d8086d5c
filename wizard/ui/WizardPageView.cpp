#include "wizard/ui/WizardPageView.h"
