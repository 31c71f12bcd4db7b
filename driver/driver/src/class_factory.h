// The class factory of the rendering plug-in.
#pragma once

#include "plugin_factory.h"
#include "plugin_module.h"
#include "render_plugin.h"

struct RenderPluginModule {
  // The plug-in object answers for the interfaces it has.
  static bool Accepts(REFIID) { return true; }
  static void Prepare() {}
  static void Lock(bool lock) {
    if (lock)
      AddServerLock();
    else
      RemoveServerLock();
  }
};

using RenderPluginFactory = PluginFactory<RenderPlugin, RenderPluginModule>;
