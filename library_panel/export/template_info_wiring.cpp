// Makes the community client the template rooms' source of template facts
// (page, downloads, rating) as the plug-in loads, as the package service is.

#include "online/community/pv_template_info_fetcher.h"
#include "rooms/templates/template_info_source.h"

namespace {

class CommunityTemplateInfo : public ITemplateInfoSource {
 public:
  explicit CommunityTemplateInfo(CWnd* room) : fetcher_(room) {}
  int GetTemplateInfo(TemplateCommunityInfo* info, const CString& key) override {
    PlaventaTemplateInfo facts;
    if (!fetcher_.GetTemplateInfo(facts, key)) return 0;
    if (info) {
      info->Key = facts.Key;
      info->PipUrl = facts.PipUrl;
      info->DownloadCount = facts.DownloadCount;
      info->RatingScore = facts.RatingScore;
      info->Fetched = facts.Fetched;
    }
    return 1;
  }
  void Clear() override { fetcher_.Clear(); }

 private:
  CPVTemplateInfoFetcher fetcher_;
};

struct TemplateInfoWiring {
  TemplateInfoWiring() {
    SetTemplateInfoSourceFactory(
        [](CWnd* room) -> std::unique_ptr<ITemplateInfoSource> { return std::make_unique<CommunityTemplateInfo>(room); });
  }
  ~TemplateInfoWiring() { SetTemplateInfoSourceFactory(nullptr); }
};

TemplateInfoWiring g_templateInfoWiring;

}  // namespace
