#include "backoffice/sales/taobao_browser.h"

#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

ShopBrowsers::Factory& factory() {
    static ShopBrowsers::Factory f;
    return f;
}

class WebBrowser : public ShopBrowser {
public:
    explicit WebBrowser(QWidget* parent) : ShopBrowser(parent) {
        // A profile without a storage name keeps cookies and history in memory only: the sign-in
        // and its session key are gone when the program ends.
        profile_ = new QWebEngineProfile(this);
        view_ = new QWebEngineView(this);
        auto* page = new QWebEnginePage(profile_, view_);
        view_->setPage(page);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(view_);
        connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& u) { emit arrived(u.toString()); });
        connect(view_, &QWebEngineView::loadFinished, this, [this](bool) { emit arrived(view_->url().toString()); });
        connect(profile_, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* d) {
            // Nothing is saved; the address is what counts.
            const QString where = d->url().toString();
            d->cancel();
            emit arrived(where);
        });
    }
    ~WebBrowser() override {
        // The page goes before its profile.
        delete view_;
    }
    void navigate(const QUrl& url) override {
        view_->setUrl(url);
        view_->setFocus();
    }

private:
    QWebEngineProfile* profile_;
    QWebEngineView* view_;
};

}  // namespace

namespace ShopBrowsers {
ShopBrowser* create(QWidget* parent) { return factory() ? factory()(parent) : new WebBrowser(parent); }
void setFactory(Factory f) { factory() = std::move(f); }
void resetFactory() { factory() = nullptr; }
}  // namespace ShopBrowsers
