// The class factory of the user-interface plug-in.
#pragma once

#include "plugin_factory.h"
#include "ui_plugin.h"
#include "ui_plugin_dll.h"

struct UiPluginModule {
  // IUnknown and IPrintOemUI2 only.
  static bool Accepts(REFIID riid);
  // Registers the common control classes the pages use.
  static void Prepare();
  static void Lock(bool lock);
};

using UiPluginFactory = PluginFactory<UiPlugin, UiPluginModule>;
