/*
 * Names the string resource shown when socket start-up fails.
 */
#pragma once

#define IDS_SOCKETS_INIT_FAILED 103
