// Included by resource scripts; rc knows the Windows names they use itself.
#pragma once
