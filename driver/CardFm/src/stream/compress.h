// LZO1X-1 compression of a panel plane.
#pragma once

#include "job/job_record.h"

// The bytes a plane goes out as.
struct PlaneBytes {
  const BYTE* data = nullptr;
  DWORD length = 0;
  BYTE compressed = 0;  // 1: data is one LZO1X-1 block
};

// Compresses the n raw bytes into the job's packed buffer; out is the packed form when it is
// shorter than n, else the raw bytes. False when LZO cannot be initialised or fails, or the
// buffers cannot be had.
bool CompressPlane(CRibbon& job, const BYTE* raw, DWORD n, PlaneBytes& out);
