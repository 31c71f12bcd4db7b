#pragma once
#include <winplat/errors.h>
