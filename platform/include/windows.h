// The stand-in's umbrella header, under the name the code includes.
#pragma once

#include <winplat/types.h>
#include <winplat/errors.h>
#include <winplat/strings.h>
#include <winplat/wide_crt.h>
#include <winplat/kernel.h>
#include <winplat/process.h>
#include <winplat/threadpool.h>
#include <winplat/memory.h>
#include <winplat/bitmap.h>
#include <winplat/gdi.h>
#include <winplat/files.h>
#include <winplat/modules.h>
#include <winplat/resources.h>
#include <winplat/registry.h>
#include <winplat/debug.h>
#include <winplat/devmode.h>
#include <winplat/security.h>
#include <winplat/pipes.h>
#include <winplat/system.h>
#include <winplat/user.h>
#include <winplat/dialogs.h>
#include <winplat/controls.h>
