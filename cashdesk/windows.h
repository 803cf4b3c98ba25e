#pragma once
// Each window of the cash desk exists once per program run, created on first use.
namespace Cash {
class Tform1;
class TLoginForm;
class TSales_SelectPro;
class TShowPrice;

Tform1& CheckoutForm();
TLoginForm& LoginForm();
TSales_SelectPro& PickerForm();
TShowPrice& PriceForm();
// Ends the run's windows (program end; tests start each case afresh).
void destroyWindows();
}  // namespace Cash
