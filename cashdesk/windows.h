#pragma once
// Each window of the cash desk exists once per program run, created on first use.
#include <QList>
class QWidget;

namespace Cash {
class Tform1;
class TLoginForm;
class TSales_SelectPro;
class TShowPrice;
class TSelectKeHuForm;
class TQRV_KehuADD;
class Tjiesuo;
class TReadGuaDan;

Tform1& CheckoutForm();
TLoginForm& LoginForm();
TSales_SelectPro& PickerForm();
TShowPrice& PriceForm();
TSelectKeHuForm& KehuForm();
TQRV_KehuADD& KehuAddForm();
Tjiesuo& JiesuoForm();
TReadGuaDan& ReadGuaDanForm();
// The windows besides the checkout window that are open and can change the cart (the lock covers them).
QList<QWidget*> cartWindows();
// Ends the run's windows (program end; tests start each case afresh).
void destroyWindows();
}  // namespace Cash
