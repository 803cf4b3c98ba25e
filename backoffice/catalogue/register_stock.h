#pragma once
// The stock windows (库存信息, 仓库设定, 分析图, 批量新建商品) for the main window's commands.
void registerStockWindows();
