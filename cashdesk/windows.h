#pragma once
// Each window of the cash desk exists once per program run, created on first use.
namespace Cash {
class Tform1;
class TLoginForm;

Tform1& CheckoutForm();
TLoginForm& LoginForm();
// Ends the run's windows (program end; tests start each case afresh).
void destroyWindows();
}  // namespace Cash
