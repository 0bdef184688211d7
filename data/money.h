#include "platform/money.h"
