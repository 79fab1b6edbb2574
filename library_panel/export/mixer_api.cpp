/*
 * Gives CQXAuMixerAPI default construction and destruction, and copy operations that copy nothing.
 */
#include "library_panel/mixer_api.h"

CQXAuMixerAPI::CQXAuMixerAPI() = default;

// The copy starts default-made, with nothing taken from the source.
CQXAuMixerAPI::CQXAuMixerAPI(const CQXAuMixerAPI&) {}

CQXAuMixerAPI& CQXAuMixerAPI::operator=(const CQXAuMixerAPI&) { return *this; }

CQXAuMixerAPI::~CQXAuMixerAPI() = default;
