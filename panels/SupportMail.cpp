#include "panels/SupportMail.h"
