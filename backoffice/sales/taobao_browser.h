#pragma once
// The browser of the online-shop window: the platform's sign-in page, reporting every address it
// arrives at. In the program it is an embedded web browser (Qt WebEngine, no storage on disk);
// tests put a browser of their own in its place.
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class ShopBrowser : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void navigate(const QUrl& url) = 0;

signals:
    // After each navigation (also one that failed to load) and each download the page starts.
    void arrived(const QString& location);
};

namespace ShopBrowsers {
using Factory = std::function<ShopBrowser*(QWidget* parent)>;
// The browser the factory makes, else the embedded web browser.
ShopBrowser* create(QWidget* parent);
void setFactory(Factory factory);
void resetFactory();
}  // namespace ShopBrowsers
