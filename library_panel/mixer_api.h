#pragma once
// An interface class the host expects the plug-in to export. The plug-in
// neither implements nor calls it; it only provides the class's special
// members and its table of virtual operations under their exported names.

#include "library_panel/library_export.h"

class LIBRARY_API CQXAuMixerAPI {
 public:
  CQXAuMixerAPI();
  // Copying copies nothing: the class has no data.
  CQXAuMixerAPI(const CQXAuMixerAPI& other);
  CQXAuMixerAPI& operator=(const CQXAuMixerAPI& other);
  virtual ~CQXAuMixerAPI();

  // The host's mixer operations; their meaning is the host's.
  virtual int Operation01() = 0;
  virtual int Operation02() = 0;
  virtual int Operation03() = 0;
  virtual int Operation04() = 0;
  virtual int Operation05() = 0;
  virtual int Operation06() = 0;
  virtual int Operation07() = 0;
  virtual int Operation08() = 0;
  virtual int Operation09() = 0;
  virtual int Operation10() = 0;
  virtual int Operation11() = 0;
  virtual int Operation12() = 0;
  virtual int Operation13() = 0;
  virtual int Operation14() = 0;
  virtual int Operation15() = 0;
  virtual int Operation16() = 0;
  virtual int Operation17() = 0;
  virtual int Operation18() = 0;
  virtual int Operation19() = 0;
  virtual int Operation20() = 0;
  virtual int Operation21() = 0;
  virtual int Operation22() = 0;
  virtual int Operation23() = 0;
  virtual int Operation24() = 0;
  virtual int Operation25() = 0;
  virtual int Operation26() = 0;
  virtual int Operation27() = 0;
  virtual int Operation28() = 0;
  virtual int Operation29() = 0;
  virtual int Operation30() = 0;
  virtual int Operation31() = 0;
  virtual int Operation32() = 0;
  virtual int Operation33() = 0;
  virtual int Operation34() = 0;
  virtual int Operation35() = 0;
  virtual int Operation36() = 0;
};
